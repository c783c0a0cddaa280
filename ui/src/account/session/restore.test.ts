import { describe, expect, it, vi } from "vitest";
import type { AccountUser } from "../client/types";
import { ServiceError } from "../client/errors";
import { refreshDue, restoreSession } from "./restore";
import { decodeBackup, encodeBackup, type SessionBackup, type StoredSession } from "./sessionStore";

const NOW = Date.parse("2026-06-01T12:00:00Z");
const user: AccountUser = {
  id: 7,
  email: "ann@example.com",
  name: "Ann",
  is_superuser: false,
  accepted_responsibility: true,
  extra: 1,
};

function memoryBackup(initial: StoredSession | null = null) {
  let saved = initial;
  const backup: SessionBackup & { cleared: number } = {
    cleared: 0,
    read: async () => saved,
    write: async (s) => {
      saved = s;
    },
    clear: async () => {
      saved = null;
      backup.cleared++;
    },
  };
  return backup;
}

function storeWith(entries: Record<string, string | undefined>): Storage {
  localStorage.clear();
  for (const [key, value] of Object.entries(entries)) if (value !== undefined) localStorage.setItem(key, value);
  return localStorage;
}

const inOneHour = new Date(NOW + 3_600_000).toISOString();

describe("restoring the session at start", () => {
  it("drops an expiry one second in the past without asking the service", async () => {
    const store = storeWith({
      authToken: "t",
      authUser: JSON.stringify(user),
      authTokenExpiry: new Date(NOW - 1000).toISOString(),
    });
    const backup = memoryBackup({ token: "t", user, expiresAt: inOneHour });
    const fetchCurrentUser = vi.fn();
    expect(await restoreSession({ store, backup, fetchCurrentUser, now: () => NOW })).toBeNull();
    expect(fetchCurrentUser).not.toHaveBeenCalled();
    expect([store.getItem("authToken"), store.getItem("authUser"), store.getItem("authTokenExpiry")]).toEqual([
      null,
      null,
      null,
    ]);
    expect(backup.cleared).toBe(1);
  });

  it("restores from the backup when the local store was wiped, and writes the three keys again", async () => {
    const store = storeWith({});
    const backup = memoryBackup({ token: "bk", user, expiresAt: inOneHour });
    const fetchCurrentUser = vi.fn();
    expect(await restoreSession({ store, backup, fetchCurrentUser, now: () => NOW })).toEqual({ token: "bk", user });
    expect(store.getItem("authToken")).toBe("bk");
    expect(JSON.parse(store.getItem("authUser")!)).toEqual(user);
    expect(store.getItem("authTokenExpiry")).toBe(inOneHour);
    expect(fetchCurrentUser).not.toHaveBeenCalled();
  });

  it("asks the service when only a token is stored; a 401 clears everything", async () => {
    const store = storeWith({ authToken: "t", authTokenExpiry: inOneHour });
    const backup = memoryBackup({ token: "t", user, expiresAt: inOneHour });
    const fetchCurrentUser = vi.fn().mockRejectedValue(new ServiceError("invalid_token", 401));
    expect(await restoreSession({ store, backup, fetchCurrentUser, now: () => NOW })).toBeNull();
    expect(fetchCurrentUser).toHaveBeenCalledWith("t");
    expect(store.getItem("authToken")).toBeNull();
    expect(backup.cleared).toBe(1);
  });

  it("keeps a token-only session the service confirms, and stores the user", async () => {
    const store = storeWith({ authToken: "t" });
    const fetchCurrentUser = vi.fn().mockResolvedValue(user);
    expect(await restoreSession({ store, backup: memoryBackup(), fetchCurrentUser, now: () => NOW })).toEqual({
      token: "t",
      user,
    });
    expect(JSON.parse(store.getItem("authUser")!)).toEqual(user);
  });

  it.each([
    {
      name: "unreadable user",
      entries: { authToken: "t", authUser: "{not json", authTokenExpiry: inOneHour },
      restored: false,
    },
    { name: "user that is not an object", entries: { authToken: "t", authUser: "42" }, restored: false },
    {
      name: "unreadable expiry counts as not expired",
      entries: { authToken: "t", authUser: JSON.stringify(user), authTokenExpiry: "soon" },
      restored: true,
    },
    { name: "nothing stored", entries: {}, restored: false },
  ])("$name", async ({ entries, restored }) => {
    const store = storeWith(entries);
    const result = await restoreSession({ store, backup: memoryBackup(), fetchCurrentUser: vi.fn(), now: () => NOW });
    expect(result !== null).toBe(restored);
    if (!restored) expect(store.getItem("authToken")).toBeNull();
  });
});

describe("backup record", () => {
  it("round-trips and expires by itself", () => {
    const value = encodeBackup({ token: "t", user, expiresAt: inOneHour });
    expect(value).not.toContain('"');
    expect(decodeBackup(value, NOW)).toEqual({ token: "t", user, expiresAt: inOneHour });
    expect(decodeBackup(value, NOW + 3_600_000)).toBeNull();
    expect(decodeBackup("%7Bbroken", NOW)).toBeNull();
    expect(decodeBackup("", NOW)).toBeNull();
  });
});

describe("refresh check", () => {
  it.each([
    { minutesLeft: 9, due: true },
    { minutesLeft: 11, due: false },
    { minutesLeft: 10, due: false },
    { minutesLeft: 0, due: false },
    { minutesLeft: -1, due: false },
  ])("$minutesLeft minutes left: due $due", ({ minutesLeft, due }) => {
    const store = storeWith({ authTokenExpiry: new Date(NOW + minutesLeft * 60_000).toISOString() });
    expect(refreshDue(store, NOW)).toBe(due);
  });

  it("does nothing without a stored expiry", () => {
    expect(refreshDue(storeWith({}), NOW)).toBe(false);
  });
});
