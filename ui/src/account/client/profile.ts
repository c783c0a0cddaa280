/** The signed-in account itself: name, password, language, picture, address, diver profile, deletion. */
import { appendAvatar } from "./avatarForm";
import { account, type HttpCore } from "./http";
import type { AccountUser, CropRect, DiverProfile } from "./types";

export function profileRequests(http: HttpCore) {
  return {
    updateName: (token: string, name: string): Promise<AccountUser> =>
      http.put(account(token), "/auth/profile/update", { name }),

    changePassword: (token: string, currentPassword: string, newPassword: string): Promise<void> =>
      http.put(account(token), "/auth/profile/password", {
        current_password: currentPassword,
        new_password: newPassword,
      }),

    updateLanguage: (token: string, language: string): Promise<AccountUser> =>
      http.put(account(token), "/auth/profile/language", { language }),

    uploadAvatar: (token: string, avatar: Blob, crop?: CropRect | null): Promise<AccountUser> => {
      const form = new FormData();
      appendAvatar(form, avatar, crop);
      return http.put(account(token), "/auth/profile/avatar", form);
    },

    /** Asks for a code at the new address; the account's current password confirms the request. */
    requestEmailChange: (token: string, newEmail: string, currentPassword: string): Promise<void> =>
      http.post(account(token), "/auth/profile/email/request-change", {
        new_email: newEmail,
        current_password: currentPassword,
      }),

    /** Gives the account's new address. */
    confirmEmailChange: async (token: string, code: string): Promise<string> =>
      (await http.post<{ new_email: string }>(account(token), "/auth/profile/email/confirm-change", { code }))
        .new_email,

    fetchDiverProfile: (token: string): Promise<DiverProfile> => http.get(account(token), "/auth/profile/diver"),

    /** Sends a whole diver profile, or only some of its fields. */
    updateDiverProfile: (token: string, profile: Partial<DiverProfile>): Promise<DiverProfile> =>
      http.put(account(token), "/auth/profile/diver", profile),

    acceptResponsibility: (token: string): Promise<AccountUser> =>
      http.post(account(token), "/auth/accept-responsibility"),

    deleteAccount: (token: string, currentPassword: string): Promise<void> =>
      http.post(account(token), "/auth/delete-account", { current_password: currentPassword }),
  };
}

export type ProfileRequests = ReturnType<typeof profileRequests>;
