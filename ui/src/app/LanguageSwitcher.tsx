import { useCallback, useId, useRef, useState } from "react";
import { Check, Globe } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useAuth } from "../account/session/AuthSession";
import { SWITCHER_LANGUAGES, currentLanguage, setLanguage, type LanguageCode } from "../i18n";
import { useOutsideClose } from "../shell/useOutsideClose";

/**
 * Globe button with the seven languages; the list opens upwards. Choosing one switches every text,
 * stores the choice and, when signed in, records it on the account.
 */
export function LanguageSwitcher() {
  const { t } = useTranslation();
  const { status, updateLanguage } = useAuth();
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsideClose(ref, open, close);
  const current = currentLanguage();
  const listId = useId();

  const choose = async (code: LanguageCode) => {
    setOpen(false);
    await setLanguage(code);
    if (status === "signedIn") await updateLanguage(code);
  };

  return (
    <div ref={ref} className="relative">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-label={`${t("shell.language")}: ${current}`}
        title={t("shell.language")}
        onClick={() => setOpen((o) => !o)}
        className="inline-flex h-8 items-center gap-1.5 rounded-md px-2 text-sm text-muted hover:bg-surface-3 hover:text-fg focus-ring"
      >
        <Globe size={18} aria-hidden="true" />
        <span className="uppercase">{current}</span>
      </button>
      {open ? (
        <ul
          id={listId}
          aria-label={t("shell.language")}
          className="absolute bottom-full right-0 z-30 mb-2 w-44 rounded-lg border border-line bg-surface-1 py-1 shadow-xl"
        >
          {SWITCHER_LANGUAGES.map((l) => {
            const selected = l.code === current;
            return (
              <li key={l.code} lang={l.code}>
                <button
                  type="button"
                  aria-current={selected ? "true" : undefined}
                  onClick={() => void choose(l.code)}
                  className={`flex w-full items-center gap-2 px-3 py-1.5 text-left text-sm hover:bg-surface-3 focus-ring ${
                    selected ? "font-bold text-fg" : "text-fg"
                  }`}
                >
                  <span aria-hidden="true">{l.flag}</span>
                  <span className="flex-1">{l.name}</span>
                  {selected ? <Check size={16} aria-hidden="true" className="text-accent" /> : null}
                </button>
              </li>
            );
          })}
        </ul>
      ) : null}
    </div>
  );
}
