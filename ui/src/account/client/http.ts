/**
 * The one HTTP core under every request to the account service: it sends the request, maps every
 * failure to ServiceError (service refusal), TransportError (never reached the service) or
 * ResponseParseError (reply not JSON), and posts the forced sign-out handler when a failure's
 * status means that the request's session is gone. Which statuses mean that follows from the
 * request's kind alone; the resource modules only declare the kind.
 */
import { runtimeConfig } from "../../shell/config";
import { platformKind } from "../../shell/platform";
import { ResponseParseError, ServiceError, TransportError } from "./errors";

/**
 * - `anonymous`: made without a session (signing in or up, codes, a shared plan): sends no token
 *   and never signs out, whatever the reply.
 * - `account`: the signed-in account's own paths: a 401 signs out.
 * - `stored`: stored data and administration: a 401 or 403 signs out.
 */
export type RequestKind = "anonymous" | "account" | "stored";

/** The failure statuses that end the session, by request kind. */
export const SIGN_OUT_STATUSES: Readonly<Record<RequestKind, readonly number[]>> = {
  anonymous: [],
  account: [401],
  stored: [401, 403],
};

/** Who makes a request: nobody, or the holder of a session token in one of the signed-in kinds. */
export type Access = { kind: "anonymous" } | { kind: Exclude<RequestKind, "anonymous">; token: string };

export const anonymous: Access = { kind: "anonymous" };
/** A request on the signed-in account's own paths. */
export const account = (token: string): Access => ({ kind: "account", token });
/** A request on stored data or administration paths. */
export const stored = (token: string): Access => ({ kind: "stored", token });

export interface RequestOptions {
  /** JSON content type without a body (a few signed-in requests need it). */
  jsonTypeOnly?: boolean;
  /** Sends the platform's name (contact and sign-up). */
  platformHeader?: boolean;
  /** false: a 2xx reply's body is never read (it may be empty). */
  readBody?: boolean;
}

export type ServiceRequest = RequestOptions & {
  access: Access;
  method: "GET" | "POST" | "PUT" | "DELETE";
  path: string;
  /** Sent as multipart when a form, else as JSON (with the JSON content type). */
  body?: unknown;
};

type FetchLike = (input: string, init: RequestInit) => Promise<Response>;

export interface HttpCoreOptions {
  baseUrl?: () => string;
  fetch?: FetchLike;
  /** Where the forced sign-out is posted; runs after the failing request has reached its caller. */
  post?: (task: () => void) => void;
}

export class HttpCore {
  private forcedLogoutHandler: (() => void) | null = null;
  private readonly baseUrl: () => string;
  private readonly fetchImpl: FetchLike;
  private readonly postTask: (task: () => void) => void;

  constructor(options: HttpCoreOptions = {}) {
    this.baseUrl = options.baseUrl ?? (() => runtimeConfig().accountServiceBaseUrl);
    this.fetchImpl = options.fetch ?? ((input, init) => fetch(input, init));
    this.postTask = options.post ?? ((task) => setTimeout(task, 0));
  }

  /** Stores the handler run after a reply that means the session is no longer valid. */
  setForcedLogoutHandler(handler: (() => void) | null): void {
    this.forcedLogoutHandler = handler;
  }

  /** Sends the request and gives the reply's JSON body (nothing where the body is not read). */
  async request<T>(request: ServiceRequest): Promise<T> {
    const headers: Record<string, string> = {};
    const { access } = request;
    if (access.kind !== "anonymous") headers.Authorization = `Bearer ${access.token}`;
    let body: BodyInit | undefined;
    if (request.body instanceof FormData) {
      body = request.body;
    } else if (request.body !== undefined) {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(request.body);
    } else if (request.jsonTypeOnly) {
      headers["Content-Type"] = "application/json";
    }
    if (request.platformHeader) headers["X-App-Platform"] = platformKind();

    let response: Response;
    try {
      response = await this.fetchImpl(this.baseUrl() + request.path, { method: request.method, headers, body });
    } catch (cause) {
      throw new TransportError(cause);
    }

    if (response.status < 200 || response.status > 299) {
      if (SIGN_OUT_STATUSES[access.kind].includes(response.status)) {
        const handler = this.forcedLogoutHandler;
        if (handler) this.postTask(handler);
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

    if (request.readBody === false) return undefined as T;
    try {
      return (await response.json()) as T;
    } catch (cause) {
      throw new ResponseParseError(cause);
    }
  }

  // The verbs: T is what the caller takes from the reply's body (nothing by default; the body is
  // still read, and must be JSON, unless `readBody` is false).

  get<T = void>(access: Access, path: string, options?: RequestOptions): Promise<T> {
    return this.request({ ...options, access, method: "GET", path });
  }

  post<T = void>(access: Access, path: string, body?: unknown, options?: RequestOptions): Promise<T> {
    return this.request({ ...options, access, method: "POST", path, body });
  }

  put<T = void>(access: Access, path: string, body: unknown): Promise<T> {
    return this.request({ access, method: "PUT", path, body });
  }

  delete<T = void>(access: Access, path: string, options?: RequestOptions): Promise<T> {
    return this.request({ ...options, access, method: "DELETE", path });
  }
}
