import { useEffect, useId, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { useTranslation } from "react-i18next";

export type ModalSize = "default" | "large" | "extraLarge";

export interface ModalDialogProps {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  /** When false there is no close button, and neither Escape nor a backdrop click closes the dialog. */
  dismissible?: boolean;
  size?: ModalSize;
}

// Maximum panel widths: 672, 896 and 1152 px at a 16 px root size.
const WIDTHS: Record<ModalSize, string> = {
  default: "max-w-[42rem]",
  large: "max-w-[56rem]",
  extraLarge: "max-w-[72rem]",
};

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';
const FIELDS = 'input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled])';

const FIELD_CENTRING_DELAY_MS = 350;

/** Panels of the open dialogs, the last one on top: only the top one holds the focus. */
const openPanels: HTMLElement[] = [];
const isTop = (panel: HTMLElement | null) => panel !== null && openPanels[openPanels.length - 1] === panel;

function shown(el: HTMLElement): boolean {
  if (el.closest("[hidden], [inert]")) return false;
  const check = (el as HTMLElement & { checkVisibility?: () => boolean }).checkVisibility;
  return typeof check === "function" ? check.call(el) : true;
}

/** The controls Tab moves through inside a panel, in document order. */
function tabStops(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => el.tabIndex >= 0 && shown(el));
}

/** Where focus goes when a dialog opens: a field asking for it, else the first field, else the dialog. */
function initialFocus(panel: HTMLElement): HTMLElement {
  const asked = panel.querySelector<HTMLElement>("[data-autofocus]");
  if (asked && shown(asked)) return asked;
  return Array.from(panel.querySelectorAll<HTMLElement>(FIELDS)).find(shown) ?? panel;
}

/** A dialog without a title is named by its first heading. */
function nameFromHeading(panel: HTMLElement, id: string) {
  const heading = panel.querySelector<HTMLElement>("h1, h2, h3");
  if (!heading) return;
  if (!heading.id) heading.id = id;
  panel.setAttribute("aria-labelledby", heading.id);
}

function focusLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}

/** Somewhere that is not the body, for when the control that opened a dialog has gone. */
function fallbackFocus(): HTMLElement | null {
  const below = openPanels[openPanels.length - 1];
  if (below) return below;
  const main = document.querySelector<HTMLElement>("main");
  if (main && !main.hasAttribute("tabindex")) main.tabIndex = -1;
  return main;
}

/**
 * Centred dialog over a dimmed backdrop. Opening moves focus into it (a field marked
 * `data-autofocus` or focusing itself, else the first field, else the dialog itself); while it is
 * open, Tab and Shift+Tab cycle inside it, and focus that escapes or is lost (a control removed or
 * disabled under it) comes back to it; closing gives focus back to the control that opened it, or
 * to the page's main area when that control has gone.
 */
export function ModalDialog({
  open,
  onClose,
  title,
  children,
  footer,
  dismissible = true,
  size = "default",
}: ModalDialogProps) {
  const { t } = useTranslation();
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  // Lock the page behind, move focus in, keep it there, and give it back on close.
  useEffect(() => {
    const panel = panelRef.current;
    if (!open || !panel) return;
    const active = document.activeElement as HTMLElement | null;
    const opener = active && !focusLost() && !panel.contains(active) ? active : null;
    const overflow = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    openPanels.push(panel);
    if (!title) nameFromHeading(panel, titleId);
    // A body with nothing to focus takes focus itself, so that its text scrolls by keyboard.
    const body = panel.querySelector<HTMLElement>("[data-dialog-body]");
    if (body && tabStops(body).length === 0) body.tabIndex = 0;
    if (!panel.contains(document.activeElement)) initialFocus(panel).focus();

    const onFocusIn = (e: FocusEvent) => {
      const target = e.target as Node | null;
      if (!isTop(panel) || (target && panel.contains(target))) return;
      (tabStops(panel)[0] ?? panel).focus();
    };
    document.addEventListener("focusin", onFocusIn);
    const watcher = new MutationObserver(() => {
      if (!title) nameFromHeading(panel, titleId);
      if (isTop(panel) && focusLost()) panel.focus();
    });
    watcher.observe(panel, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["disabled", "hidden"],
    });

    return () => {
      watcher.disconnect();
      document.removeEventListener("focusin", onFocusIn);
      const index = openPanels.lastIndexOf(panel);
      if (index >= 0) openPanels.splice(index, 1);
      document.body.style.overflow = overflow;
      // Focus that another dialog or control has taken meanwhile stays where it is.
      if (!focusLost() && !panel.contains(document.activeElement)) return;
      if (opener && opener.isConnected && !opener.hasAttribute("disabled")) opener.focus();
      if (focusLost() || panel.contains(document.activeElement)) fallbackFocus()?.focus({ preventScroll: true });
    };
  }, [open]);

  if (!open) return null;

  const onKeyDown = (e: React.KeyboardEvent) => {
    const panel = panelRef.current;
    // Keys from a dialog opened above this one are that dialog's business.
    if (!isTop(panel)) return;
    if (e.key === "Escape") {
      if (dismissible) {
        e.stopPropagation();
        onCloseRef.current();
      }
      return;
    }
    if (e.key !== "Tab" || !panel) return;
    const items = tabStops(panel);
    if (items.length === 0) {
      e.preventDefault();
      panel.focus();
      return;
    }
    const at = items.indexOf(document.activeElement as HTMLElement);
    const firstEl = items[0];
    const lastEl = items[items.length - 1];
    if (at < 0) {
      // On the dialog itself: enter it at either end. Elsewhere inside, the browser moves on.
      if (document.activeElement !== panel && panel.contains(document.activeElement)) return;
      e.preventDefault();
      (e.shiftKey ? lastEl : firstEl).focus();
    } else if (e.shiftKey && at === 0) {
      e.preventDefault();
      lastEl.focus();
    } else if (!e.shiftKey && at === items.length - 1) {
      e.preventDefault();
      firstEl.focus();
    }
  };

  const onFocusField = (e: React.FocusEvent) => {
    const el = e.target as HTMLElement;
    if (!["INPUT", "TEXTAREA", "SELECT"].includes(el.tagName)) return;
    window.setTimeout(() => {
      if (typeof el.scrollIntoView === "function") el.scrollIntoView({ block: "center", behavior: "smooth" });
    }, FIELD_CENTRING_DELAY_MS);
  };

  return createPortal(
    <div
      className="fixed inset-0 z-40 flex items-center justify-center bg-slate-950/60 p-4 backdrop-blur-sm"
      data-testid="modal-backdrop"
      onMouseDown={(e) => {
        if (dismissible && e.target === e.currentTarget) onCloseRef.current();
      }}
      onKeyDown={onKeyDown}
    >
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        tabIndex={-1}
        onFocus={onFocusField}
        className={`relative flex max-h-[90vh] w-full ${WIDTHS[size]} flex-col overflow-hidden rounded-xl border border-line bg-surface-1 text-fg shadow-2xl outline-none`}
      >
        {dismissible ? (
          <button
            type="button"
            aria-label={t("shell.closeModal")}
            onClick={() => onCloseRef.current()}
            className="absolute right-3 top-3 rounded-md p-1.5 text-muted hover:bg-surface-3 hover:text-fg focus-ring"
          >
            <X size={18} aria-hidden="true" />
          </button>
        ) : null}
        {title ? (
          <h2 id={titleId} className="px-6 pb-2 pr-12 pt-5 text-lg font-semibold">
            {title}
          </h2>
        ) : null}
        <div data-dialog-body className={`overflow-y-auto px-6 pb-6 ${title ? "" : "pt-6"}`}>
          {children}
        </div>
        {footer ? <div className="flex justify-end gap-2 border-t border-line px-6 py-3">{footer}</div> : null}
      </div>
    </div>,
    document.body,
  );
}
