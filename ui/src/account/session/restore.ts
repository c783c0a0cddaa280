/**
 * Session rules that do not depend on React: restoring a stored session at start, storing a login
 * result, clearing the stored session, and the token refresh check.
 */
import type { AccountUser, LoginResult } from "../client/types";
import {
  parseExpiry,
  readSessionKeys,
  removeSessionKeys,
  writeSessionKeys,
  AUTH_TOKEN_EXPIRY_KEY,
  AUTH_USER_KEY,
  type SessionBackup,
} from "./sessionStore";

export interface SignedInState {
  token: string;
  user: AccountUser;
}

export interface RestoreDeps {
  store: Storage;
  backup: SessionBackup;
  fetchCurrentUser: (token: string) => Promise<AccountUser>;
  now: () => number;
}

export async function clearStoredSession(store: Storage, backup: SessionBackup): Promise<void> {
  removeSessionKeys(store);
  await backup.clear();
}

export async function storeLoginResult(store: Storage, backup: SessionBackup, result: LoginResult): Promise<void> {
  writeSessionKeys(result.token, JSON.stringify(result.user), result.expires_at, store);
  await backup.write({ token: result.token, user: result.user, expiresAt: result.expires_at });
}

function parseUser(text: string): AccountUser | null {
  try {
    const user = JSON.parse(text) as unknown;
    return user && typeof user === "object" && !Array.isArray(user) ? (user as AccountUser) : null;
  } catch {
    return null;
  }
}

/**
 * Reads the stored session (falling back to the backup record when the local store has no token),
 * drops it when expired or unreadable, and asks the service for the user when only a token is left.
 */
export async function restoreSession({
  store,
  backup,
  fetchCurrentUser,
  now,
}: RestoreDeps): Promise<SignedInState | null> {
  let { token, userText, expiry } = readSessionKeys(store);

  if (!token) {
    const saved = await backup.read();
    if (saved) {
      token = saved.token;
      userText = JSON.stringify(saved.user);
      expiry = saved.expiresAt;
      writeSessionKeys(token, userText, expiry, store);
    }
  }

  if (expiry !== null) {
    const at = parseExpiry(expiry);
    if (at !== null && now() >= at) {
      await clearStoredSession(store, backup);
      return null;
    }
  }

  if (token && userText !== null) {
    const user = parseUser(userText);
    if (user) return { token, user };
    await clearStoredSession(store, backup);
    return null;
  }

  if (token) {
    try {
      const user = await fetchCurrentUser(token);
      store.setItem(AUTH_USER_KEY, JSON.stringify(user));
      return { token, user };
    } catch {
      await clearStoredSession(store, backup);
      return null;
    }
  }
  return null;
}

export const REFRESH_CHECK_INTERVAL_MS = 300_000;
export const REFRESH_WINDOW_MS = 600_000;

/** True when the stored expiry lies less than ten minutes ahead (and has not passed yet). */
export function refreshDue(store: Storage, now: number): boolean {
  const expiry = store.getItem(AUTH_TOKEN_EXPIRY_KEY);
  if (expiry === null) return false;
  const at = parseExpiry(expiry);
  if (at === null) return false;
  const left = at - now;
  return left > 0 && left < REFRESH_WINDOW_MS;
}
