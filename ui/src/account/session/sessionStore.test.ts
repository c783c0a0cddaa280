import { describe, expect, it, vi } from "vitest";
import type { AccountUser } from "../client/types";
import { bridgeBackup, cookieBackup } from "./sessionStore";

const NOW = Date.parse("2026-06-01T12:00:00Z");
const user: AccountUser = { id: 3, email: "a@b.c", name: "A", is_superuser: false, accepted_responsibility: true };
const session = { token: "tok", user, expiresAt: new Date(NOW + 3_600_000).toISOString() };

describe("backup record in a browser cookie", () => {
  it("writes, reads back and clears the authBackup cookie", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
    try {
      const backup = cookieBackup(document, () => NOW);
      await backup.write(session);
      expect(document.cookie).toMatch(/^authBackup=%7B/);
      expect(await backup.read()).toEqual(session);
      await backup.clear();
      expect(document.cookie).toBe("");
      expect(await backup.read()).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("backup record kept by the desktop shell", () => {
  it("passes the encoded record and its expiry through the bridge and honours the expiry on read", async () => {
    let stored: string | null = null;
    const invoke = vi.fn(async (op: string, args?: unknown) => {
      if (op === "setSessionBackup") stored = (args as { value: string }).value;
      if (op === "clearSessionBackup") stored = null;
      return op === "getSessionBackup" ? stored : null;
    });
    const bridge = { config: { accountServiceBaseUrl: "", publicSiteBaseUrl: "" }, invoke } as never;
    await bridgeBackup(bridge, () => NOW).write(session);
    expect(invoke).toHaveBeenCalledWith("setSessionBackup", {
      value: expect.stringMatching(/^%7B/),
      expiresAt: session.expiresAt,
    });
    expect(await bridgeBackup(bridge, () => NOW).read()).toEqual(session);
    expect(await bridgeBackup(bridge, () => NOW + 3_600_000).read()).toBeNull();
    await bridgeBackup(bridge, () => NOW).clear();
    expect(await bridgeBackup(bridge, () => NOW).read()).toBeNull();
  });
});
