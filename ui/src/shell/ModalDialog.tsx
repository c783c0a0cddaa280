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

const FIELD_CENTRING_DELAY_MS = 350;

/** Centred dialog over a dimmed backdrop; traps focus while open and returns it on close. */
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

  // Lock the page behind, move focus in, and give it back on close.
  useEffect(() => {
    if (!open) return;
    const previous = document.activeElement as HTMLElement | null;
    const overflow = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    const panel = panelRef.current;
    const first = panel?.querySelector<HTMLElement>(FOCUSABLE);
    (first ?? panel)?.focus();
    return () => {
      document.body.style.overflow = overflow;
      previous?.focus?.();
    };
  }, [open]);

  if (!open) return null;

  const onKeyDown = (e: React.KeyboardEvent) => {
    if (e.key === "Escape") {
      if (dismissible) {
        e.stopPropagation();
        onCloseRef.current();
      }
      return;
    }
    if (e.key !== "Tab" || !panelRef.current) return;
    const items = Array.from(panelRef.current.querySelectorAll<HTMLElement>(FOCUSABLE));
    if (items.length === 0) {
      e.preventDefault();
      return;
    }
    const firstEl = items[0];
    const lastEl = items[items.length - 1];
    if (e.shiftKey && document.activeElement === firstEl) {
      e.preventDefault();
      lastEl.focus();
    } else if (!e.shiftKey && document.activeElement === lastEl) {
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
        <div className={`overflow-y-auto px-6 pb-6 ${title ? "" : "pt-6"}`}>{children}</div>
        {footer ? <div className="flex justify-end gap-2 border-t border-line px-6 py-3">{footer}</div> : null}
      </div>
    </div>,
    document.body,
  );
}
