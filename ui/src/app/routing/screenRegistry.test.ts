import { describe, expect, it } from "vitest";
import { capitaliseWords, headerTitleKey, resolvePath, type Resolution, type SessionPhase } from "./screenRegistry";

describe("resolving a location", () => {
  const toRoot: Resolution = { kind: "redirect", to: "/", replace: true };
  const to404: Resolution = { kind: "redirect", to: "/404", replace: true };
  const cases: { path: string; phase: SessionPhase; su?: boolean; want: Resolution }[] = [
    { path: "/", phase: "signedOut", want: { kind: "welcome" } },
    { path: "/", phase: "loading", want: { kind: "welcome" } },
    { path: "/", phase: "signedIn", want: { kind: "redirect", to: "/dashboard", replace: true } },
    { path: "/index.html", phase: "signedOut", want: toRoot },
    { path: "/shared/abc123", phase: "signedOut", want: { kind: "shared", token: "abc123" } },
    { path: "/shared/abc123", phase: "signedIn", want: { kind: "shared", token: "abc123" } },
    { path: "/shared", phase: "signedIn", want: to404 },
    { path: "/404", phase: "signedIn", want: { kind: "notFound" } },
    { path: "/en/dashboard", phase: "signedIn", want: to404 },
    { path: "/nowhere", phase: "loading", want: to404 },
    { path: "/dive-planner", phase: "signedOut", want: toRoot },
    { path: "/dive-planner", phase: "loading", want: { kind: "loading" } },
    { path: "/dive-planner", phase: "signedIn", want: { kind: "main", screen: "divePlanner" } },
    { path: "/dashboard/", phase: "signedIn", want: { kind: "main", screen: "dashboard" } },
    { path: "/dashboard/extra", phase: "signedIn", want: { kind: "main", screen: "notFound" } },
    { path: "/admin", phase: "signedIn", su: true, want: { kind: "main", screen: "notFound" } },
    { path: "/admin/users", phase: "signedIn", su: false, want: { kind: "main", screen: "notFound" } },
    { path: "/admin/users", phase: "signedIn", su: true, want: { kind: "main", screen: "adminUsers" } },
    { path: "/admin/emails", phase: "signedIn", su: true, want: { kind: "main", screen: "adminEmails" } },
    { path: "/admin/emails", phase: "signedOut", su: true, want: toRoot },
    { path: "/blending", phase: "signedIn", want: { kind: "main", screen: "blending" } },
  ];
  it.each(cases)("$path while $phase (superuser: $su)", ({ path, phase, su, want }) => {
    expect(resolvePath(path, phase, su ?? false)).toEqual(want);
  });
});

describe("header title", () => {
  const cases: [string, string][] = [
    ["/dive-planner", "navigation.divePlanner"],
    ["/dashboard", "navigation.dashboard"],
    ["/admin", "navigation.dashboard"],
    ["/admin/users", "navigation.adminUsers"],
    ["/admin/emails", "navigation.adminEmails"],
    ["/settings", "navigation.account"],
    ["/dashboard/settings", "navigation.account"],
    ["/whatever", "navigation.dashboard"],
  ];
  it.each(cases)("%s → %s", (path, key) => {
    expect(headerTitleKey(path)).toBe(key);
  });

  it.each([
    ["Gradient factors", "Gradient Factors"],
    ["MOD / EAD / END", "MOD / EAD / END"],
    ["profil de plongeur", "Profil De Plongeur"],
    ["журнал писем", "Журнал Писем"],
  ])("capitalises %s as %s", (text, want) => {
    expect(capitaliseWords(text)).toBe(want);
  });
});
