/** Signing up, in and out, codes and the session's own requests. */
import { appendAvatar } from "./avatarForm";
import { account, anonymous, type HttpCore } from "./http";
import type { AccountUser, LoginResult, SignUpRequest } from "./types";

export function authRequests(http: HttpCore) {
  return {
    sendContactMessage: (email: string, subject: string, message: string): Promise<void> =>
      http.post(anonymous, "/contact/", { email, subject, message, recaptcha_token: "" }, { platformHeader: true }),

    signUp: (request: SignUpRequest): Promise<void> => {
      const form = new FormData();
      form.append("email", request.email);
      form.append("name", request.name);
      form.append("password", request.password);
      if (request.language) form.append("language", request.language);
      if (request.recaptchaToken) form.append("recaptcha_token", request.recaptchaToken);
      if (request.avatar && request.crop) appendAvatar(form, request.avatar, request.crop);
      return http.post(anonymous, "/auth/signup", form, { platformHeader: true });
    },

    requestLogin: (email: string, password: string, rememberMe: boolean): Promise<LoginResult> =>
      http.post(anonymous, "/auth/login", { email, password, remember_me: rememberMe }),

    verifyEmail: (email: string, code: string): Promise<LoginResult> =>
      http.post(anonymous, "/auth/verify-email", { email, code }),

    resendVerification: (email: string): Promise<void> => http.post(anonymous, "/auth/resend-verification", { email }),

    requestPasswordReset: (email: string): Promise<void> => http.post(anonymous, "/auth/forgot-password", { email }),

    resetPassword: (email: string, code: string, newPassword: string): Promise<void> =>
      http.post(anonymous, "/auth/reset-password", { email, code, new_password: newPassword }),

    requestTokenRefresh: (token: string): Promise<LoginResult> =>
      http.post(account(token), "/auth/refresh", undefined, { jsonTypeOnly: true }),

    fetchCurrentUser: (token: string): Promise<AccountUser> =>
      http.get(account(token), "/auth/me", { jsonTypeOnly: true }),

    requestLogout: (token: string): Promise<void> =>
      http.post(account(token), "/auth/logout", undefined, { jsonTypeOnly: true, readBody: false }),

    /** Ends every session of the account, this one included. */
    logoutEverywhere: (token: string): Promise<void> =>
      http.post(account(token), "/auth/logout-all", undefined, { jsonTypeOnly: true, readBody: false }),
  };
}

export type AuthRequests = ReturnType<typeof authRequests>;
