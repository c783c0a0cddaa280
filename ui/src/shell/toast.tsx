import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { CheckCircle2, AlertTriangle, Info, XCircle, X } from "lucide-react";

// Transient notifications: stacked at the top-right, at most three visible, each gone after 4 s.

export type ToastKind = "success" | "error" | "warning" | "info";

/** A button inside a notification (for instance "Undo"); pressing it also dismisses the notification. */
export interface ToastAction {
  label: string;
  onPress: () => void;
}

export interface ToastOptions {
  /** A second, smaller line under the message. */
  description?: string;
  action?: ToastAction;
  /** How long it stays, when not the usual `TOAST_LIFETIME_MS` (time to read a path and act). */
  lifetimeMs?: number;
}

export interface Toast extends ToastOptions {
  id: number;
  kind: ToastKind;
  message: string;
}

export const TOAST_LIFETIME_MS = 4000;
export const MAX_VISIBLE_TOASTS = 3;

type Listener = (toasts: readonly Toast[]) => void;

let toasts: Toast[] = [];
let nextId = 1;
const listeners = new Set<Listener>();

function publish() {
  for (const l of listeners) l(toasts);
}

export function dismissToast(id: number): void {
  const before = toasts.length;
  toasts = toasts.filter((t) => t.id !== id);
  if (toasts.length !== before) publish();
}

/** Shows a notification; returns its id. */
export function showToast(message: string, kind: ToastKind = "info", options: ToastOptions = {}): number {
  const id = nextId++;
  toasts = [...toasts, { id, kind, message, ...options }];
  publish();
  setTimeout(() => dismissToast(id), options.lifetimeMs ?? TOAST_LIFETIME_MS);
  return id;
}

/** The toasts to draw: the newest three. */
export function visibleToasts(all: readonly Toast[]): readonly Toast[] {
  return all.slice(-MAX_VISIBLE_TOASTS);
}

const STYLE: Record<ToastKind, { box: string; Icon: typeof Info }> = {
  success: {
    box: "border-green-600 bg-green-50 text-green-900 dark:bg-green-950 dark:text-green-100",
    Icon: CheckCircle2,
  },
  error: { box: "border-red-600 bg-red-50 text-red-900 dark:bg-red-950 dark:text-red-100", Icon: XCircle },
  warning: {
    box: "border-amber-500 bg-amber-50 text-amber-900 dark:bg-amber-950 dark:text-amber-100",
    Icon: AlertTriangle,
  },
  info: { box: "border-blue-600 bg-blue-50 text-blue-900 dark:bg-blue-950 dark:text-blue-100", Icon: Info },
};

/** The notification area; mounted once near the root. */
export function ToastArea() {
  const { t } = useTranslation();
  const [items, setItems] = useState<readonly Toast[]>(toasts);
  useEffect(() => {
    listeners.add(setItems);
    setItems(toasts);
    return () => {
      listeners.delete(setItems);
    };
  }, []);
  return (
    <div className="pointer-events-none fixed right-4 top-4 z-50 flex w-80 flex-col gap-2" aria-live="polite">
      {visibleToasts(items).map((toast) => {
        const { box, Icon } = STYLE[toast.kind];
        return (
          <div
            key={toast.id}
            role={toast.kind === "error" ? "alert" : "status"}
            data-kind={toast.kind}
            className={`toast-in pointer-events-auto flex items-start gap-2 rounded-lg border-l-4 p-3 text-sm shadow-lg ${box}`}
          >
            <Icon size={18} className="mt-0.5 shrink-0" aria-hidden="true" />
            <div className="flex-1">
              <p>{toast.message}</p>
              {toast.description ? (
                <p className="mt-0.5 text-xs opacity-80 [overflow-wrap:anywhere]">{toast.description}</p>
              ) : null}
            </div>
            {toast.action ? (
              <button
                type="button"
                onClick={() => {
                  dismissToast(toast.id);
                  toast.action?.onPress();
                }}
                className="rounded px-2 py-0.5 text-xs font-semibold underline underline-offset-2 hover:no-underline"
              >
                {toast.action.label}
              </button>
            ) : null}
            <button
              type="button"
              onClick={() => dismissToast(toast.id)}
              className="rounded p-0.5 opacity-70 hover:opacity-100"
              aria-label={t("shell.dismissNotification")}
            >
              <X size={14} aria-hidden="true" />
            </button>
          </div>
        );
      })}
    </div>
  );
}
