import { describe, expect, it } from "vitest";
import { KEEP_LIST, purgeLocalStore } from "./localStore";

describe("start-up purge", () => {
  it("keeps exactly the six known keys and drops the rest", () => {
    const kept: Record<string, string> = {
      authToken: "tok",
      authUser: '{"id":1}',
      authTokenExpiry: "2030-01-01T00:00:00Z",
      theme: "light",
      uiLanguage: "fr",
      disclaimer_accepted: "true",
    };
    for (const [k, v] of Object.entries(kept)) localStorage.setItem(k, v);
    for (const stray of ["i18nextLng", "analytics_consent", "authBackup", "Theme"]) localStorage.setItem(stray, "x");
    sessionStorage.setItem("anything", "1");

    purgeLocalStore();

    const after: Record<string, string> = {};
    for (let i = 0; i < localStorage.length; i++) {
      const k = localStorage.key(i)!;
      after[k] = localStorage.getItem(k)!;
    }
    expect(after).toEqual(kept);
    expect(sessionStorage.length).toBe(0);
    expect([...KEEP_LIST].sort()).toEqual(Object.keys(kept).sort());
  });

  it.each([
    ["plannerDraft.7", true],
    ["plannerDraft.guest", true],
    ["plannerDraft", false],
    ["PlannerDraft.7", false],
    ["draft.plannerDraft.7", false],
  ])("a planner draft survives the purge: %s kept %s", (key, survives) => {
    localStorage.clear();
    localStorage.setItem(key, "{}");
    purgeLocalStore();
    expect(localStorage.getItem(key) !== null).toBe(survives);
  });

  it("leaves an empty store empty", () => {
    purgeLocalStore();
    expect(localStorage.length).toBe(0);
  });
});
