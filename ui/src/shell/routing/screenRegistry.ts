// Which screen a location shows, who may see it, and where the window is sent instead.

export type SessionPhase = "loading" | "signedIn" | "signedOut";

/** First path segments that lead into the signed-in layout. */
export const MAIN_SEGMENTS: readonly string[] = [
  "dashboard",
  "settings",
  "diver-profile",
  "conversions",
  "mod-calculator",
  "gradient-factors",
  "blending",
  "dive-planner",
  "successive-dives",
  "sac-calculator",
  "rock-bottom",
  "admin",
];

export type MainScreenId =
  | "dashboard"
  | "settings"
  | "diverProfile"
  | "conversions"
  | "modCalculator"
  | "gradientFactors"
  | "blending"
  | "divePlanner"
  | "successiveDives"
  | "sacCalculator"
  | "rockBottom"
  | "adminUsers"
  | "adminEmails";

interface MainRow {
  path: string;
  screen: MainScreenId;
  superuserOnly?: boolean;
}

/** Screens inside the signed-in layout, by their full path. */
export const MAIN_SCREENS: readonly MainRow[] = [
  { path: "/dashboard", screen: "dashboard" },
  { path: "/settings", screen: "settings" },
  { path: "/diver-profile", screen: "diverProfile" },
  { path: "/conversions", screen: "conversions" },
  { path: "/mod-calculator", screen: "modCalculator" },
  { path: "/gradient-factors", screen: "gradientFactors" },
  { path: "/blending", screen: "blending" },
  { path: "/dive-planner", screen: "divePlanner" },
  { path: "/successive-dives", screen: "successiveDives" },
  { path: "/sac-calculator", screen: "sacCalculator" },
  { path: "/rock-bottom", screen: "rockBottom" },
  { path: "/admin/users", screen: "adminUsers", superuserOnly: true },
  { path: "/admin/emails", screen: "adminEmails", superuserOnly: true },
];

export type Resolution =
  | { kind: "welcome" }
  | { kind: "shared"; token: string }
  | { kind: "notFound" }
  | { kind: "loading" }
  | { kind: "redirect"; to: string; replace: true }
  | { kind: "main"; screen: MainScreenId | "notFound" };

/** The path's non-empty segments ("/a//b/" → ["a", "b"]). */
function segments(pathname: string): string[] {
  return pathname.split("/").filter(Boolean);
}

/** The desktop window opens on the start document's file name; it stands for "/". */
const START_DOCUMENT = "/index.html";

/** Resolves a location for the current session phase. */
export function resolvePath(pathname: string, phase: SessionPhase, isSuperuser: boolean): Resolution {
  if (pathname === START_DOCUMENT) return { kind: "redirect", to: "/", replace: true };
  const parts = segments(pathname);
  if (parts.length === 0) {
    return phase === "signedIn" ? { kind: "redirect", to: "/dashboard", replace: true } : { kind: "welcome" };
  }
  if (parts[0] === "shared" && parts.length === 2) return { kind: "shared", token: parts[1] };
  if (parts[0] === "404" && parts.length === 1) return { kind: "notFound" };
  if (!MAIN_SEGMENTS.includes(parts[0])) return { kind: "redirect", to: "/404", replace: true };
  if (phase === "loading") return { kind: "loading" };
  if (phase === "signedOut") return { kind: "redirect", to: "/", replace: true };
  return { kind: "main", screen: mainScreenFor(parts, isSuperuser) };
}

/** The screen inside the layout for a path's segments; unmatched paths show the not-found page. */
export function mainScreenFor(parts: readonly string[], isSuperuser: boolean): MainScreenId | "notFound" {
  const path = "/" + parts.join("/");
  const row = MAIN_SCREENS.find((r) => r.path === path);
  if (!row || (row.superuserOnly && !isSuperuser)) return "notFound";
  return row.screen;
}

/** Header titles: the first fragment the path contains wins; the dashboard's title otherwise. */
export const HEADER_TITLES: readonly { fragment: string; key: string }[] = [
  { fragment: "/settings", key: "navigation.account" },
  { fragment: "/diver-profile", key: "navigation.diverProfile" },
  { fragment: "/conversions", key: "navigation.conversions" },
  { fragment: "/mod-calculator", key: "navigation.modEadEnd" },
  { fragment: "/gradient-factors", key: "navigation.gradientFactors" },
  { fragment: "/blending", key: "navigation.gasBlending" },
  { fragment: "/dive-planner", key: "navigation.divePlanner" },
  { fragment: "/successive-dives", key: "navigation.successiveDives" },
  { fragment: "/sac-calculator", key: "navigation.sacCalculator" },
  { fragment: "/rock-bottom", key: "navigation.rockBottom" },
  { fragment: "/admin/users", key: "navigation.adminUsers" },
  { fragment: "/admin/emails", key: "navigation.adminEmails" },
];

/** The header row for a path: the first fragment it contains, or the dashboard's title (fragment null). */
export function headerTitleFor(pathname: string): { fragment: string | null; key: string } {
  return HEADER_TITLES.find((h) => pathname.includes(h.fragment)) ?? { fragment: null, key: "navigation.dashboard" };
}

export function headerTitleKey(pathname: string): string {
  return headerTitleFor(pathname).key;
}

/** Capitalises the first letter of every word, leaving the rest as written. */
export function capitaliseWords(text: string): string {
  return text.replace(/(^|\s)(\p{Ll})/gu, (_m, space: string, letter: string) => space + letter.toLocaleUpperCase());
}

/** Sidebar entries, top to bottom; a separator follows the dashboard. */
export const SIDEBAR_ENTRIES: readonly { key: string; to: string; separatorAfter?: boolean }[] = [
  { key: "navigation.dashboard", to: "/dashboard", separatorAfter: true },
  { key: "navigation.conversions", to: "/conversions" },
  { key: "navigation.modEadEnd", to: "/mod-calculator" },
  { key: "navigation.gradientFactors", to: "/gradient-factors" },
  { key: "navigation.gasBlending", to: "/blending" },
  { key: "navigation.divePlanner", to: "/dive-planner" },
  { key: "navigation.successiveDives", to: "/successive-dives" },
  { key: "navigation.sacCalculator", to: "/sac-calculator" },
  { key: "navigation.rockBottom", to: "/rock-bottom" },
];
