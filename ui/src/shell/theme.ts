import { STORE_KEYS, readStore, writeStore } from "./localStore";

export type Theme = "dark" | "light";

export const THEME_COLOURS: Record<Theme, string> = { dark: "#0f172a", light: "#ffffff" };

/** The theme a stored value stands for at start: dark when it is "dark" or missing, light otherwise. */
export function themeFromStored(value: string | null): Theme {
  return value === null || value === "dark" ? "dark" : "light";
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

/** Applied once before the first drawing. */
export function applyStoredTheme(): Theme {
  const theme = themeFromStored(readStore(STORE_KEYS.theme));
  applyTheme(theme);
  return theme;
}

/** Stores and applies a theme state. */
export function setTheme(value: string): void {
  writeStore(STORE_KEYS.theme, value);
  applyTheme(value);
}

export function currentTheme(): Theme {
  return document.documentElement.classList.contains("dark") ? "dark" : "light";
}

export function onThemeChange(listener: (theme: Theme) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
