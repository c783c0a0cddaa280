/**
 * Where the session lives between runs: three keys of the local store, plus an independent backup
 * record that survives the loss of the local store and expires by itself. In the desktop window the
 * backup is kept by the native shell (cookies do not work on its private scheme); in a browser it is
 * the `authBackup` cookie.
 */
import { STORE_KEYS } from "../../shell/localStore";
import { bridge } from "../../shell/platform";
import type { AccountUser } from "../client/types";

export const AUTH_TOKEN_KEY = STORE_KEYS.authToken;
export const AUTH_USER_KEY = STORE_KEYS.authUser;
export const AUTH_TOKEN_EXPIRY_KEY = STORE_KEYS.authTokenExpiry;
export const AUTH_BACKUP_COOKIE = "authBackup";

export interface StoredSession {
  token: string;
  user: AccountUser;
  expiresAt: string;
}

export interface StoredKeys {
  token: string | null;
  userText: string | null;
  expiry: string | null;
}

export function readSessionKeys(store: Storage = localStorage): StoredKeys {
  return {
    token: store.getItem(AUTH_TOKEN_KEY),
    userText: store.getItem(AUTH_USER_KEY),
    expiry: store.getItem(AUTH_TOKEN_EXPIRY_KEY),
  };
}

export function writeSessionKeys(token: string, userText: string, expiry: string, store: Storage = localStorage) {
  store.setItem(AUTH_TOKEN_KEY, token);
  store.setItem(AUTH_USER_KEY, userText);
  store.setItem(AUTH_TOKEN_EXPIRY_KEY, expiry);
}

export function removeSessionKeys(store: Storage = localStorage): void {
  store.removeItem(AUTH_TOKEN_KEY);
  store.removeItem(AUTH_USER_KEY);
  store.removeItem(AUTH_TOKEN_EXPIRY_KEY);
}

/** Milliseconds since the epoch for an expiry text, or null when it does not read as a date-time. */
export function parseExpiry(text: string): number | null {
  const at = Date.parse(text);
  return Number.isNaN(at) ? null : at;
}

/** The backup record: read, written and cleared asynchronously. */
export interface SessionBackup {
  read(): Promise<StoredSession | null>;
  write(session: StoredSession): Promise<void>;
  clear(): Promise<void>;
}

export function encodeBackup(session: StoredSession): string {
  return encodeURIComponent(JSON.stringify({ token: session.token, user: session.user, expiresAt: session.expiresAt }));
}

/** The record's content, or null when it is absent, unreadable or past its own expiry. */
export function decodeBackup(value: string | null | undefined, now: number): StoredSession | null {
  if (!value) return null;
  try {
    const parsed = JSON.parse(decodeURIComponent(value)) as Partial<StoredSession> | null;
    if (!parsed || typeof parsed.token !== "string" || !parsed.token || !parsed.user || typeof parsed.user !== "object")
      return null;
    const expiresAt = typeof parsed.expiresAt === "string" ? parsed.expiresAt : "";
    const at = parseExpiry(expiresAt);
    if (at !== null && now >= at) return null;
    return { token: parsed.token, user: parsed.user as AccountUser, expiresAt };
  } catch {
    return null;
  }
}

const EPOCH = "Thu, 01 Jan 1970 00:00:00 GMT";

export function cookieBackup(doc: Document = document, now: () => number = Date.now): SessionBackup {
  const attributes = () => `; path=/; SameSite=Strict${doc.location?.protocol === "https:" ? "; Secure" : ""}`;
  return {
    async read() {
      const entry = doc.cookie
        .split(";")
        .map((part) => part.trim())
        .find((part) => part.startsWith(`${AUTH_BACKUP_COOKIE}=`));
      return decodeBackup(entry?.slice(AUTH_BACKUP_COOKIE.length + 1), now());
    },
    async write(session) {
      const at = parseExpiry(session.expiresAt);
      const expires = at === null ? "" : `; expires=${new Date(at).toUTCString()}`;
      doc.cookie = `${AUTH_BACKUP_COOKIE}=${encodeBackup(session)}${expires}${attributes()}`;
    },
    async clear() {
      doc.cookie = `${AUTH_BACKUP_COOKIE}=; expires=${EPOCH}${attributes()}`;
    },
  };
}

type Bridge = NonNullable<ReturnType<typeof bridge>>;

export function bridgeBackup(b: Bridge, now: () => number = Date.now): SessionBackup {
  return {
    async read() {
      return decodeBackup(await b.invoke("getSessionBackup"), now());
    },
    async write(session) {
      await b.invoke("setSessionBackup", { value: encodeBackup(session), expiresAt: session.expiresAt });
    },
    async clear() {
      await b.invoke("clearSessionBackup");
    },
  };
}

/** The backup record of the platform the interface runs on; failures of the record never escape. */
export function platformBackup(): SessionBackup {
  const b = bridge();
  const inner = b ? bridgeBackup(b) : cookieBackup();
  return {
    read: () => inner.read().catch(() => null),
    write: (s) => inner.write(s).catch((e) => console.error("Failed to write session backup:", e)),
    clear: () => inner.clear().catch((e) => console.error("Failed to clear session backup:", e)),
  };
}
