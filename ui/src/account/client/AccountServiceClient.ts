/**
 * The one gateway to the remote account service: the HTTP core (`http.ts`) under one module per
 * resource, whose requests the client offers by their operation names. Every operation fails with
 * a ServiceError, TransportError or ResponseParseError and, by its request's kind, may post the
 * forced sign-out handler. The bearer token is always given by the caller.
 */
import { adminRequests, type AdminRequests } from "./admin";
import { authRequests, type AuthRequests } from "./auth";
import { HttpCore, type HttpCoreOptions } from "./http";
import { planRequests, type PlanRequests } from "./plans";
import { profileRequests, type ProfileRequests } from "./profile";
import { shareRequests, type ShareRequests } from "./shares";
import { tankRequests, type TankRequests } from "./tanks";

export { ServiceError, TransportError, ResponseParseError, errorMessageFor, errorCodeOf } from "./errors";
export type * from "./types";
export type { EmailLogFilters } from "./admin";
export type { FolderMove } from "./ownedRecords";

export type AccountServiceClientOptions = HttpCoreOptions;

// The resources' operations are the client's own properties (assigned in the constructor).
export interface AccountServiceClient
  extends AuthRequests, ProfileRequests, PlanRequests, ShareRequests, TankRequests, AdminRequests {}

export class AccountServiceClient {
  private readonly http: HttpCore;

  constructor(options: AccountServiceClientOptions = {}) {
    this.http = new HttpCore(options);
    Object.assign(
      this,
      authRequests(this.http),
      profileRequests(this.http),
      planRequests(this.http),
      shareRequests(this.http),
      tankRequests(this.http),
      adminRequests(this.http),
    );
  }

  /** Stores the handler run after a reply that means the session is no longer valid. */
  setForcedLogoutHandler(handler: (() => void) | null): void {
    this.http.setForcedLogoutHandler(handler);
  }
}

/** The application's one client. */
export const accountServiceClient = new AccountServiceClient();
