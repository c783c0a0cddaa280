// Which screen a location shows, who may see it, and where the window is sent instead.

import { SCREENS, type MainScreenId, type ScreenRow } from "./screens";

export type { MainScreenId } from "./screens";

export type SessionPhase = "loading" | "signedIn" | "signedOut";

/** First path segments that lead into the signed-in layout. */
export const MAIN_SEGMENTS: readonly string[] = [...new Set(SCREENS.map((r) => r.path.split("/")[1]))];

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
  const row = SCREENS.find((r) => r.path === path);
  if (!row || (row.guard === "superuser" && !isSuperuser)) return "notFound";
  return row.id;
}

const DEFAULT_SCREEN = SCREENS[0];

/** The header's screen for a path: the first row (after the dashboard) whose path it contains, or the dashboard. */
export function headerScreenFor(pathname: string): ScreenRow {
  return SCREENS.find((r) => r !== DEFAULT_SCREEN && pathname.includes(r.path)) ?? DEFAULT_SCREEN;
}

export function headerTitleKey(pathname: string): string {
  return headerScreenFor(pathname).key;
}

/** Capitalises the first letter of every word, leaving the rest as written. */
export function capitaliseWords(text: string): string {
  return text.replace(/(^|\s)(\p{Ll})/gu, (_m, space: string, letter: string) => space + letter.toLocaleUpperCase());
}

/** Sidebar entries, top to bottom. */
export const SIDEBAR_ENTRIES: readonly ScreenRow[] = SCREENS.filter((r) => r.sidebar);
