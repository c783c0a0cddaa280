import { useEffect, useState } from "react";
import { Moon, Sun } from "lucide-react";
import { useTranslation } from "react-i18next";
import { STORE_KEYS, readStore } from "./localStore";
import { flippedTheme, setTheme } from "./theme";

/** Sun while dark, moon while light; its state is stored and applied as soon as it appears. */
export function ThemeToggle() {
  const { t } = useTranslation();
  const [state, setState] = useState<string>(() => readStore(STORE_KEYS.theme) ?? "dark");
  useEffect(() => {
    setTheme(state);
  }, [state]);
  const dark = state === "dark";
  const label = dark ? t("shell.switchToLight") : t("shell.switchToDark");
  return (
    <button
      type="button"
      onClick={() => setState(flippedTheme)}
      aria-label={label}
      title={label}
      className="inline-flex h-8 w-8 items-center justify-center rounded-md text-muted hover:bg-surface-3 hover:text-fg focus-ring"
    >
      {dark ? <Sun size={18} aria-hidden="true" /> : <Moon size={18} aria-hidden="true" />}
    </button>
  );
}
