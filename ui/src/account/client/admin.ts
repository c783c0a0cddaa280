/** The administration console's requests: accounts and the e-mail log. */
import { stored, type HttpCore } from "./http";
import type {
  AdminUserChanges,
  AdminUserDetail,
  AdminUserSummary,
  EmailLogDetail,
  EmailLogSummary,
  PagedList,
} from "./types";

export interface EmailLogFilters {
  emailType?: string;
  status?: string;
  search?: string;
}

/** A page number, then each given filter in order. */
function pageQuery(page: number, filters: [name: string, value: string | undefined][]): URLSearchParams {
  const query = new URLSearchParams({ page: String(page) });
  for (const [name, value] of filters) if (value) query.append(name, value);
  return query;
}

export function adminRequests(http: HttpCore) {
  return {
    adminListUsers: (token: string, page: number, search = ""): Promise<PagedList<AdminUserSummary>> =>
      http.get(stored(token), `/admin/users?${pageQuery(page, [["search", search]])}`),

    adminFetchUser: (token: string, id: number): Promise<AdminUserDetail> =>
      http.get(stored(token), `/admin/users/${id}`),

    adminUpdateUser: (token: string, id: number, changes: AdminUserChanges): Promise<void> =>
      http.put(stored(token), `/admin/users/${id}`, changes),

    adminDeleteUser: (token: string, id: number): Promise<void> => http.delete(stored(token), `/admin/users/${id}`),

    adminListEmails: (
      token: string,
      page: number,
      filters: EmailLogFilters = {},
    ): Promise<PagedList<EmailLogSummary>> =>
      http.get(
        stored(token),
        `/admin/emails?${pageQuery(page, [
          ["email_type", filters.emailType],
          ["status", filters.status],
          ["search", filters.search],
        ])}`,
      ),

    adminFetchEmail: (token: string, id: number): Promise<EmailLogDetail> =>
      http.get(stored(token), `/admin/emails/${id}`),
  };
}

export type AdminRequests = ReturnType<typeof adminRequests>;
