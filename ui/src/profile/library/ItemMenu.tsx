import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { MoreVertical } from "lucide-react";
import { useTranslation } from "react-i18next";

export interface MenuEntry {
  label: string;
  onSelect: () => void;
  danger?: boolean;
}

const GAP = 4;

/** Where a menu opens: under its button, unless it does not fit there but fits above. */
export function menuOpensAbove(button: { top: number; bottom: number }, menuHeight: number, viewport: number) {
  const below = viewport - button.bottom - GAP;
  const above = button.top - GAP;
  return below < menuHeight && above >= menuHeight;
}

// Only one item menu is open at a time across the dashboard.
let closeOpenMenu: (() => void) | null = null;

/** The "⋮" button of a row and its menu, aligned to the button's right edge. */
export function ItemMenu({ entries, label }: { entries: MenuEntry[]; label?: string }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [place, setPlace] = useState<{ top: number; right: number } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);

  useLayoutEffect(() => {
    if (!open || !button.current || !menu.current) return;
    const b = button.current.getBoundingClientRect();
    const height = menu.current.offsetHeight;
    const above = menuOpensAbove(b, height, window.innerHeight);
    setPlace({ top: above ? b.top - GAP - height : b.bottom + GAP, right: window.innerWidth - b.right });
  }, [open]);

  useEffect(() => {
    if (!open) return;
    if (closeOpenMenu && closeOpenMenu !== close) closeOpenMenu();
    closeOpenMenu = close;
    const onDown = (e: MouseEvent) => {
      const target = e.target as Node;
      if (!menu.current?.contains(target) && !button.current?.contains(target)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") close();
    };
    document.addEventListener("mousedown", onDown);
    document.addEventListener("keydown", onKey);
    window.addEventListener("scroll", close, true);
    window.addEventListener("resize", close);
    return () => {
      if (closeOpenMenu === close) closeOpenMenu = null;
      document.removeEventListener("mousedown", onDown);
      document.removeEventListener("keydown", onKey);
      window.removeEventListener("scroll", close, true);
      window.removeEventListener("resize", close);
    };
  }, [open, close]);

  return (
    <>
      <button
        ref={button}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-label={label ?? t("dashboard.actions")}
        onClick={(e) => {
          e.stopPropagation();
          setPlace(null);
          setOpen((o) => !o);
        }}
        className="rounded p-1 text-muted hover:bg-surface-3 hover:text-fg focus-ring"
      >
        <MoreVertical size={16} aria-hidden="true" />
      </button>
      {open
        ? createPortal(
            <div
              ref={menu}
              role="menu"
              style={place ? { top: place.top, right: place.right } : { visibility: "hidden", top: 0, right: 0 }}
              className="fixed z-50 min-w-32 rounded-md border border-line bg-surface-1 py-1 shadow-lg"
            >
              {entries.map((entry) => (
                <button
                  key={entry.label}
                  role="menuitem"
                  type="button"
                  onClick={(e) => {
                    e.stopPropagation();
                    close();
                    entry.onSelect();
                  }}
                  className={`block w-full px-3 py-1.5 text-left text-sm hover:bg-surface-3 ${
                    entry.danger ? "text-red-600 dark:text-red-400" : "text-fg"
                  }`}
                >
                  {entry.label}
                </button>
              ))}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
