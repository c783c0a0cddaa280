import { useEffect, useRef } from "react";
import { accountServiceClient } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { STORE_KEYS, readStore } from "../../shell/localStore";

/**
 * A user who accepted the safety notice on this machine but whose account does not yet record it
 * gets it recorded once: the returned user record replaces the session's. Failures stay silent;
 * the check runs again when the token or the user record changes.
 */
export function useResponsibilityConfirmation(client = accountServiceClient): void {
  const { token, user, updateUser } = useAuth();
  const pending = useRef<string | null>(null);
  useEffect(() => {
    if (!token || !user || user.accepted_responsibility) return;
    if (readStore(STORE_KEYS.disclaimerAccepted) !== "true") return;
    if (pending.current === token) return; // one request per token at a time
    pending.current = token;
    client.acceptResponsibility(token).then(
      (updated) => {
        pending.current = null;
        updateUser(updated);
      },
      () => {
        pending.current = null;
      },
    );
  }, [token, user, updateUser, client]);
}
