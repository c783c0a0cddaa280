// Every key the interface keeps in the local key-value store, and the start-up purge that
// removes anything else (left over from older versions). Beside the fixed keys, the planner keeps
// one draft per account under keys starting with `PLANNER_DRAFT_PREFIX`.

export const STORE_KEYS = {
  authToken: "authToken",
  authUser: "authUser",
  authTokenExpiry: "authTokenExpiry",
  theme: "theme",
  uiLanguage: "uiLanguage",
  disclaimerAccepted: "disclaimer_accepted",
} as const;

/** Keys that survive the start-up purge, in this order. */
export const KEEP_LIST: readonly string[] = [
  STORE_KEYS.authToken,
  STORE_KEYS.authUser,
  STORE_KEYS.authTokenExpiry,
  STORE_KEYS.theme,
  STORE_KEYS.uiLanguage,
  STORE_KEYS.disclaimerAccepted,
];

/** Keys starting with this hold the planner's draft of one account (or of the signed-out diver). */
export const PLANNER_DRAFT_PREFIX = "plannerDraft.";

/** The store key of an account's planner draft; `null` is the signed-out diver. */
export function plannerDraftKey(accountId: number | string | null): string {
  return `${PLANNER_DRAFT_PREFIX}${accountId === null ? "guest" : String(accountId)}`;
}

const kept = (key: string) => KEEP_LIST.includes(key) || key.startsWith(PLANNER_DRAFT_PREFIX);

/** Reads a key; a store the platform refuses to open reads as empty. */
export function readStore(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** Writes a key; a refused write is silently ignored (the interface still works for this run). */
export function writeStore(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    /* store unavailable: keep going */
  }
}

export function removeStore(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    /* store unavailable */
  }
}

/** Removes every local key that is neither on the keep-list nor a planner draft, and empties the per-run store. */
export function purgeLocalStore(): void {
  try {
    const store = window.localStorage;
    const keys: string[] = [];
    for (let i = 0; i < store.length; i++) {
      const k = store.key(i);
      if (k !== null) keys.push(k);
    }
    for (const k of keys) if (!kept(k)) store.removeItem(k);
  } catch {
    /* store unavailable */
  }
  try {
    window.sessionStorage.clear();
  } catch {
    /* store unavailable */
  }
}
