/**
 * The one gateway to the remote account service. Every operation sends one request, fails with a
 * ServiceError (service refusal), TransportError (never reached the service) or ResponseParseError
 * (reply not JSON), and posts the forced sign-out handler for the statuses that mean "your session
 * is gone". The bearer token is always given by the caller.
 */
import { runtimeConfig } from "../../shell/config";
import { platformKind } from "../../shell/platform";
import { ResponseParseError, ServiceError, TransportError } from "./errors";
import type {
  AccountUser,
  AdminUser,
  CropRect,
  DiverProfile,
  EmailLog,
  LoginResult,
  PagedList,
  PlanDocument,
  PlanFolder,
  PlanListEntry,
  SavedTank,
  SavedTankInput,
  ShareEntry,
  SharePayload,
  SignUpRequest,
  TankFolder,
} from "./types";

export { ServiceError, TransportError, ResponseParseError, errorMessageFor, errorCodeOf } from "./errors";
export type * from "./types";

type FetchLike = (input: string, init: RequestInit) => Promise<Response>;

/** Statuses that post the forced sign-out: account paths know only 401, stored data also 403. */
const ACCOUNT_SIGN_OUT = [401] as const;
const DATA_SIGN_OUT = [401, 403] as const;
const NO_SIGN_OUT = [] as const;

interface Call {
  method: "GET" | "POST" | "PUT" | "DELETE";
  path: string;
  token?: string;
  /** JSON body; also sets the JSON content type. */
  json?: unknown;
  form?: FormData;
  /** JSON content type without a body (a few authenticated calls need it). */
  jsonTypeOnly?: boolean;
  platformHeader?: boolean;
  signOutOn: readonly number[];
  /** false: a 2xx reply's body is never read (it may be empty). */
  readBody?: boolean;
}

export interface AccountServiceClientOptions {
  baseUrl?: () => string;
  fetch?: FetchLike;
  /** Where the forced sign-out is posted; runs after the failing call has reached its caller. */
  post?: (task: () => void) => void;
}

function appendCrop(form: FormData, crop: CropRect): void {
  form.append("crop_x", String(crop.x));
  form.append("crop_y", String(crop.y));
  form.append("crop_width", String(crop.width));
  form.append("crop_height", String(crop.height));
}

function fileName(file: Blob): string {
  return file instanceof File && file.name ? file.name : "avatar.jpg";
}

export class AccountServiceClient {
  private forcedLogoutHandler: (() => void) | null = null;
  private readonly baseUrl: () => string;
  private readonly fetchImpl: FetchLike;
  private readonly post: (task: () => void) => void;

  constructor(options: AccountServiceClientOptions = {}) {
    this.baseUrl = options.baseUrl ?? (() => runtimeConfig().accountServiceBaseUrl);
    this.fetchImpl = options.fetch ?? ((input, init) => fetch(input, init));
    this.post = options.post ?? ((task) => setTimeout(task, 0));
  }

  /** Stores the handler run after a reply that means the session is no longer valid. */
  setForcedLogoutHandler(handler: (() => void) | null): void {
    this.forcedLogoutHandler = handler;
  }

  private async send<T>(call: Call): Promise<T> {
    const headers: Record<string, string> = {};
    if (call.token !== undefined) headers.Authorization = `Bearer ${call.token}`;
    let body: BodyInit | undefined;
    if (call.json !== undefined) {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(call.json);
    } else if (call.form) {
      body = call.form;
    } else if (call.jsonTypeOnly) {
      headers["Content-Type"] = "application/json";
    }
    if (call.platformHeader) headers["X-App-Platform"] = platformKind();

    let response: Response;
    try {
      response = await this.fetchImpl(this.baseUrl() + call.path, { method: call.method, headers, body });
    } catch (cause) {
      throw new TransportError(cause);
    }

    if (response.status < 200 || response.status > 299) {
      if (call.signOutOn.includes(response.status)) {
        const handler = this.forcedLogoutHandler;
        if (handler) this.post(handler);
      }
      let detail: unknown;
      try {
        detail = ((await response.json()) as { detail?: unknown } | null)?.detail;
      } catch (cause) {
        throw new ResponseParseError(cause);
      }
      const code = typeof detail === "string" && detail !== "" ? detail : "unknown_error";
      throw new ServiceError(code, response.status);
    }

    if (call.readBody === false) return undefined as T;
    try {
      return (await response.json()) as T;
    } catch (cause) {
      throw new ResponseParseError(cause);
    }
  }

  // ---- Account --------------------------------------------------------------------------------

  async sendContactMessage(email: string, subject: string, message: string): Promise<void> {
    await this.send({
      method: "POST",
      path: "/contact/",
      json: { email, subject, message, recaptcha_token: "" },
      platformHeader: true,
      signOutOn: NO_SIGN_OUT,
    });
  }

  async signUp(request: SignUpRequest): Promise<void> {
    const form = new FormData();
    form.append("email", request.email);
    form.append("name", request.name);
    form.append("password", request.password);
    if (request.language) form.append("language", request.language);
    if (request.recaptchaToken) form.append("recaptcha_token", request.recaptchaToken);
    if (request.avatar && request.crop) {
      form.append("avatar", request.avatar, fileName(request.avatar));
      appendCrop(form, request.crop);
    }
    await this.send({ method: "POST", path: "/auth/signup", form, platformHeader: true, signOutOn: NO_SIGN_OUT });
  }

  requestLogin(email: string, password: string, rememberMe: boolean): Promise<LoginResult> {
    return this.send({
      method: "POST",
      path: "/auth/login",
      json: { email, password, remember_me: rememberMe },
      signOutOn: NO_SIGN_OUT,
    });
  }

  requestTokenRefresh(token: string): Promise<LoginResult> {
    return this.send({ method: "POST", path: "/auth/refresh", token, jsonTypeOnly: true, signOutOn: ACCOUNT_SIGN_OUT });
  }

  async requestLogout(token: string): Promise<void> {
    await this.send({
      method: "POST",
      path: "/auth/logout",
      token,
      jsonTypeOnly: true,
      signOutOn: ACCOUNT_SIGN_OUT,
      readBody: false,
    });
  }

  fetchCurrentUser(token: string): Promise<AccountUser> {
    return this.send({ method: "GET", path: "/auth/me", token, jsonTypeOnly: true, signOutOn: ACCOUNT_SIGN_OUT });
  }

  verifyEmail(email: string, code: string): Promise<LoginResult> {
    return this.send({ method: "POST", path: "/auth/verify-email", json: { email, code }, signOutOn: NO_SIGN_OUT });
  }

  async resendVerification(email: string): Promise<void> {
    await this.send({ method: "POST", path: "/auth/resend-verification", json: { email }, signOutOn: NO_SIGN_OUT });
  }

  async requestPasswordReset(email: string): Promise<void> {
    await this.send({ method: "POST", path: "/auth/forgot-password", json: { email }, signOutOn: NO_SIGN_OUT });
  }

  async resetPassword(email: string, code: string, newPassword: string): Promise<void> {
    await this.send({
      method: "POST",
      path: "/auth/reset-password",
      json: { email, code, new_password: newPassword },
      signOutOn: NO_SIGN_OUT,
    });
  }

  updateName(token: string, name: string): Promise<AccountUser> {
    return this.send({
      method: "PUT",
      path: "/auth/profile/update",
      token,
      json: { name },
      signOutOn: ACCOUNT_SIGN_OUT,
    });
  }

  async changePassword(token: string, currentPassword: string, newPassword: string): Promise<void> {
    await this.send({
      method: "PUT",
      path: "/auth/profile/password",
      token,
      json: { current_password: currentPassword, new_password: newPassword },
      signOutOn: ACCOUNT_SIGN_OUT,
    });
  }

  updateLanguage(token: string, language: string): Promise<AccountUser> {
    return this.send({
      method: "PUT",
      path: "/auth/profile/language",
      token,
      json: { language },
      signOutOn: ACCOUNT_SIGN_OUT,
    });
  }

  uploadAvatar(token: string, avatar: Blob, crop?: CropRect | null): Promise<AccountUser> {
    const form = new FormData();
    form.append("avatar", avatar, fileName(avatar));
    if (crop) appendCrop(form, crop);
    return this.send({ method: "PUT", path: "/auth/profile/avatar", token, form, signOutOn: ACCOUNT_SIGN_OUT });
  }

  /** Asks for a code at the new address; the account's current password confirms the request. */
  async requestEmailChange(token: string, newEmail: string, currentPassword: string): Promise<void> {
    await this.send({
      method: "POST",
      path: "/auth/profile/email/request-change",
      token,
      json: { new_email: newEmail, current_password: currentPassword },
      signOutOn: ACCOUNT_SIGN_OUT,
    });
  }

  async confirmEmailChange(token: string, code: string): Promise<string> {
    const reply = await this.send<{ new_email: string }>({
      method: "POST",
      path: "/auth/profile/email/confirm-change",
      token,
      json: { code },
      signOutOn: ACCOUNT_SIGN_OUT,
    });
    return reply.new_email;
  }

  fetchDiverProfile(token: string): Promise<DiverProfile> {
    return this.send({ method: "GET", path: "/auth/profile/diver", token, signOutOn: ACCOUNT_SIGN_OUT });
  }

  updateDiverProfile(token: string, profile: Partial<DiverProfile>): Promise<DiverProfile> {
    return this.send({ method: "PUT", path: "/auth/profile/diver", token, json: profile, signOutOn: ACCOUNT_SIGN_OUT });
  }

  acceptResponsibility(token: string): Promise<AccountUser> {
    return this.send({ method: "POST", path: "/auth/accept-responsibility", token, signOutOn: ACCOUNT_SIGN_OUT });
  }

  async deleteAccount(token: string, currentPassword: string): Promise<void> {
    await this.send({
      method: "POST",
      path: "/auth/delete-account",
      token,
      json: { current_password: currentPassword },
      signOutOn: ACCOUNT_SIGN_OUT,
    });
  }

  /** Ends every session of the account, this one included. */
  async logoutEverywhere(token: string): Promise<void> {
    await this.send({
      method: "POST",
      path: "/auth/logout-all",
      token,
      jsonTypeOnly: true,
      signOutOn: ACCOUNT_SIGN_OUT,
      readBody: false,
    });
  }

  // ---- Administration -------------------------------------------------------------------------

  adminListUsers(token: string, page: number, search = ""): Promise<PagedList<AdminUser>> {
    const query = new URLSearchParams({ page: String(page) });
    if (search !== "") query.append("search", search);
    return this.send({ method: "GET", path: `/admin/users?${query}`, token, signOutOn: DATA_SIGN_OUT });
  }

  adminFetchUser(token: string, id: number): Promise<AdminUser> {
    return this.send({ method: "GET", path: `/admin/users/${id}`, token, signOutOn: DATA_SIGN_OUT });
  }

  async adminUpdateUser(token: string, id: number, changes: Record<string, unknown>): Promise<void> {
    await this.send({ method: "PUT", path: `/admin/users/${id}`, token, json: changes, signOutOn: DATA_SIGN_OUT });
  }

  async adminDeleteUser(token: string, id: number): Promise<void> {
    await this.send({ method: "DELETE", path: `/admin/users/${id}`, token, signOutOn: DATA_SIGN_OUT });
  }

  adminListEmails(
    token: string,
    page: number,
    filters: { emailType?: string; status?: string; search?: string } = {},
  ): Promise<PagedList<EmailLog>> {
    const query = new URLSearchParams({ page: String(page) });
    if (filters.emailType) query.append("email_type", filters.emailType);
    if (filters.status) query.append("status", filters.status);
    if (filters.search) query.append("search", filters.search);
    return this.send({ method: "GET", path: `/admin/emails?${query}`, token, signOutOn: DATA_SIGN_OUT });
  }

  adminFetchEmail(token: string, id: number): Promise<EmailLog> {
    return this.send({ method: "GET", path: `/admin/emails/${id}`, token, signOutOn: DATA_SIGN_OUT });
  }

  // ---- Stored data: plans, shares, folders, tanks ---------------------------------------------

  listPlans(token: string): Promise<PlanListEntry[]> {
    return this.send({ method: "GET", path: "/dive-plans", token, signOutOn: DATA_SIGN_OUT });
  }

  fetchPlan(token: string, id: number): Promise<PlanDocument> {
    return this.send({ method: "GET", path: `/dive-plans/${id}`, token, signOutOn: DATA_SIGN_OUT });
  }

  async createPlan(token: string, plan: PlanDocument): Promise<void> {
    await this.send({ method: "POST", path: "/dive-plans", token, json: plan, signOutOn: DATA_SIGN_OUT });
  }

  /** Sends a whole plan document, or only `{ folder_id }` to move it. */
  async updatePlan(token: string, id: number, plan: PlanDocument | { folder_id: number | null }): Promise<void> {
    await this.send({ method: "PUT", path: `/dive-plans/${id}`, token, json: plan, signOutOn: DATA_SIGN_OUT });
  }

  async deletePlan(token: string, id: number): Promise<void> {
    await this.send({ method: "DELETE", path: `/dive-plans/${id}`, token, signOutOn: DATA_SIGN_OUT, readBody: false });
  }

  async listPlanNames(token: string): Promise<string[]> {
    return (await this.listPlans(token)).map((entry) => entry.name);
  }

  async sharePlan(token: string, payload: SharePayload): Promise<string> {
    const reply = await this.send<{ share_token: string }>({
      method: "POST",
      path: "/shared-plans",
      token,
      json: payload,
      signOutOn: DATA_SIGN_OUT,
    });
    return reply.share_token;
  }

  /** The diver's shared links, newest first. */
  listShares(token: string): Promise<ShareEntry[]> {
    return this.send({ method: "GET", path: "/shared-plans", token, signOutOn: DATA_SIGN_OUT });
  }

  /** Revokes a shared link: whoever opens it from now on finds nothing. */
  async revokeShare(token: string, id: number): Promise<void> {
    await this.send({ method: "DELETE", path: `/shared-plans/${id}`, token, signOutOn: DATA_SIGN_OUT });
  }

  /** Public read of a shared plan: no authorisation, never a forced sign-out. */
  fetchSharedPlan(shareToken: string): Promise<SharePayload> {
    return this.send({
      method: "GET",
      path: `/shared-plans/${encodeURIComponent(shareToken)}`,
      signOutOn: NO_SIGN_OUT,
    });
  }

  listPlanFolders(token: string): Promise<PlanFolder[]> {
    return this.send({ method: "GET", path: "/dive-plan-folders", token, signOutOn: DATA_SIGN_OUT });
  }

  createPlanFolder(token: string, name: string): Promise<{ id: number; name: string }> {
    return this.send({ method: "POST", path: "/dive-plan-folders", token, json: { name }, signOutOn: DATA_SIGN_OUT });
  }

  async renamePlanFolder(token: string, id: number, name: string): Promise<void> {
    await this.send({
      method: "PUT",
      path: `/dive-plan-folders/${id}`,
      token,
      json: { name },
      signOutOn: DATA_SIGN_OUT,
    });
  }

  async deletePlanFolder(token: string, id: number): Promise<void> {
    await this.send({
      method: "DELETE",
      path: `/dive-plan-folders/${id}`,
      token,
      signOutOn: DATA_SIGN_OUT,
      readBody: false,
    });
  }

  listSavedTanks(token: string): Promise<SavedTank[]> {
    return this.send({ method: "GET", path: "/saved-tanks", token, signOutOn: DATA_SIGN_OUT });
  }

  fetchSavedTank(token: string, id: number): Promise<SavedTank> {
    return this.send({ method: "GET", path: `/saved-tanks/${id}`, token, signOutOn: DATA_SIGN_OUT });
  }

  async createSavedTank(token: string, tank: SavedTankInput): Promise<void> {
    await this.send({ method: "POST", path: "/saved-tanks", token, json: tank, signOutOn: DATA_SIGN_OUT });
  }

  /** Sends a whole tank without `id`, or only `{ folder_id }` to move it. */
  async updateSavedTank(token: string, id: number, tank: SavedTankInput | { folder_id: number | null }): Promise<void> {
    await this.send({ method: "PUT", path: `/saved-tanks/${id}`, token, json: tank, signOutOn: DATA_SIGN_OUT });
  }

  async deleteSavedTank(token: string, id: number): Promise<void> {
    await this.send({ method: "DELETE", path: `/saved-tanks/${id}`, token, signOutOn: DATA_SIGN_OUT, readBody: false });
  }

  listTankFolders(token: string): Promise<TankFolder[]> {
    return this.send({ method: "GET", path: "/saved-tank-folders", token, signOutOn: DATA_SIGN_OUT });
  }

  async createTankFolder(token: string, name: string): Promise<void> {
    await this.send({ method: "POST", path: "/saved-tank-folders", token, json: { name }, signOutOn: DATA_SIGN_OUT });
  }

  async renameTankFolder(token: string, id: number, name: string): Promise<void> {
    await this.send({
      method: "PUT",
      path: `/saved-tank-folders/${id}`,
      token,
      json: { name },
      signOutOn: DATA_SIGN_OUT,
    });
  }

  async deleteTankFolder(token: string, id: number): Promise<void> {
    await this.send({
      method: "DELETE",
      path: `/saved-tank-folders/${id}`,
      token,
      signOutOn: DATA_SIGN_OUT,
      readBody: false,
    });
  }
}

/** The application's one client. */
export const accountServiceClient = new AccountServiceClient();
