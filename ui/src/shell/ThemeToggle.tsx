import { useEffect, useState } from "react";
import { Monitor, Moon, Sun } from "lucide-react";
import { useTranslation } from "react-i18next";
import {
  currentTheme,
  flippedTheme,
  followSystemTheme,
  onThemeChange,
  setTheme,
  themeChosen,
  type Theme,
} from "./theme";

const ICON_BUTTON =
  "inline-flex h-8 w-8 items-center justify-center rounded-md text-muted hover:bg-surface-3 hover:text-fg focus-ring";

/**
 * Sun while dark, moon while light: pressing it chooses the other theme and remembers the choice.
 * Beside it, "use the system's theme" forgets the choice; it shows pressed while the interface
 * follows the system.
 */
export function ThemeToggle() {
  const { t } = useTranslation();
  const [theme, setThemeState] = useState<Theme>(currentTheme);
  const [chosen, setChosen] = useState(themeChosen);
  useEffect(() => {
    const follow = (next: Theme) => {
      setThemeState(next);
      setChosen(themeChosen());
    };
    // A change between the first drawing and this subscription would otherwise be missed.
    follow(currentTheme());
    return onThemeChange(follow);
  }, []);
  const dark = theme === "dark";
  const label = dark ? t("shell.switchToLight") : t("shell.switchToDark");
  const systemLabel = t("shell.useSystemTheme");
  return (
    <span className="inline-flex items-center gap-0.5">
      <button
        type="button"
        onClick={() => setTheme(flippedTheme(theme))}
        aria-label={label}
        title={label}
        className={ICON_BUTTON}
      >
        {dark ? <Sun size={18} aria-hidden="true" /> : <Moon size={18} aria-hidden="true" />}
      </button>
      <button
        type="button"
        onClick={followSystemTheme}
        aria-pressed={!chosen}
        aria-label={systemLabel}
        title={systemLabel}
        className={`${ICON_BUTTON} aria-pressed:text-[var(--vz-accent-text)]`}
      >
        <Monitor size={16} aria-hidden="true" />
      </button>
    </span>
  );
}
