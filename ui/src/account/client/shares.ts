/** Shared links to plans: made and revoked by their owner, read by anyone holding the link. */
import { anonymous, stored, type HttpCore } from "./http";
import type { ShareEntry, SharePayload } from "./types";

export function shareRequests(http: HttpCore) {
  return {
    /** Gives the new link's token. */
    sharePlan: async (token: string, payload: SharePayload): Promise<string> =>
      (await http.post<{ share_token: string }>(stored(token), "/shared-plans", payload)).share_token,

    /** The diver's shared links, newest first. */
    listShares: (token: string): Promise<ShareEntry[]> => http.get(stored(token), "/shared-plans"),

    /** Revokes a shared link: whoever opens it from now on finds nothing. */
    revokeShare: (token: string, id: number): Promise<void> => http.delete(stored(token), `/shared-plans/${id}`),

    /** Reads a shared plan without a session, even when one exists. */
    fetchSharedPlan: (shareToken: string): Promise<SharePayload> =>
      http.get(anonymous, `/shared-plans/${encodeURIComponent(shareToken)}`),
  };
}

export type ShareRequests = ReturnType<typeof shareRequests>;
