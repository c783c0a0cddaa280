import { STORE_KEYS, readStore, removeStore, writeStore } from "./localStore";

export type Theme = "dark" | "light";

export const THEME_COLOURS: Record<Theme, string> = { dark: "#0f172a", light: "#ffffff" };

/**
 * The theme a stored value stands for: the system's theme when nothing is stored (the diver has not
 * chosen), dark for "dark", light for any other value.
 */
export function themeFromStored(value: string | null, system: Theme = "dark"): Theme {
  if (value === null) return system;
  return value === "dark" ? "dark" : "light";
}

const LIGHT_QUERY = "(prefers-color-scheme: light)";

function systemQuery(): MediaQueryList | null {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(LIGHT_QUERY)
    : null;
}

/** The system's colour preference: light when it asks for light, dark otherwise (and when it cannot say). */
export function systemTheme(): Theme {
  return systemQuery()?.matches ? "light" : "dark";
}

/** Whether the diver has chosen a theme (otherwise the interface follows the system). */
export function themeChosen(): boolean {
  return readStore(STORE_KEYS.theme) !== null;
}

/** The toggle's next state: "light" becomes "dark", anything else becomes "light". */
export function flippedTheme(value: string): Theme {
  return value === "light" ? "dark" : "light";
}

const listeners = new Set<(theme: Theme) => void>();

/** Switches the dark styling of the whole interface and the document's theme colour. */
export function applyTheme(value: string): void {
  const theme: Theme = value === "dark" ? "dark" : "light";
  document.documentElement.classList.toggle("dark", theme === "dark");
  let meta = document.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
  if (!meta) {
    meta = document.createElement("meta");
    meta.name = "theme-color";
    document.head.appendChild(meta);
  }
  meta.content = THEME_COLOURS[theme];
  for (const l of listeners) l(theme);
}

// The watched query is held here for the life of the page, so its listener lives as long.
let watchedQuery: MediaQueryList | null = null;

/** While no theme is chosen, a change of the system's preference is applied at once. */
function watchSystemTheme(): void {
  const query = systemQuery();
  if (watchedQuery || !query) return;
  watchedQuery = query;
  query.addEventListener("change", () => {
    if (!themeChosen()) applyTheme(systemTheme());
  });
}

/** Applied once before the first drawing: the chosen theme, or the system's. */
export function applyStoredTheme(): Theme {
  const theme = themeFromStored(readStore(STORE_KEYS.theme), systemTheme());
  applyTheme(theme);
  watchSystemTheme();
  return theme;
}

/** The diver's choice of a theme: stored and applied. */
export function setTheme(value: string): void {
  writeStore(STORE_KEYS.theme, value);
  applyTheme(value);
}

/** Forgets the diver's choice: the interface follows the system's theme again. */
export function followSystemTheme(): void {
  removeStore(STORE_KEYS.theme);
  applyTheme(systemTheme());
  watchSystemTheme();
}

export function currentTheme(): Theme {
  return document.documentElement.classList.contains("dark") ? "dark" : "light";
}

export function onThemeChange(listener: (theme: Theme) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
