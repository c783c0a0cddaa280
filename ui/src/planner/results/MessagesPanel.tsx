import { AlertOctagon, AlertTriangle } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { PlanMessage } from "../../engine/types";
import { showMessage, type ShownMessage } from "./messages";

export interface MessagesPanelProps {
  errors: readonly PlanMessage[];
  warnings: readonly PlanMessage[];
  /** Closed circuit: the word "Bailout" inside tank names is translated too. */
  closedCircuit?: boolean;
}

function MessageList({ kind, items, title }: { kind: "error" | "warning"; items: ShownMessage[]; title: string }) {
  const Icon = kind === "error" ? AlertOctagon : AlertTriangle;
  const tone =
    kind === "error"
      ? "border-red-500/40 bg-red-500/10 text-red-800 dark:text-red-200"
      : "border-amber-500/40 bg-amber-500/10 text-amber-900 dark:text-amber-100";
  const iconTone = kind === "error" ? "text-red-600 dark:text-red-400" : "text-amber-600 dark:text-amber-400";
  return (
    <div className={`rounded-lg border px-4 py-3 ${tone}`} data-testid={`plan-${kind}s`}>
      <h3 className="mb-1 flex items-center gap-2 text-sm font-semibold">
        <Icon size={16} className={iconTone} aria-hidden="true" />
        {title}
      </h3>
      <ul className="space-y-1.5">
        {items.map((m, i) => (
          <li key={`${m.code}-${i}`} className="pl-6" data-code={m.code}>
            <p className="text-sm font-medium">{m.text}</p>
            {m.details ? <p className="text-xs tabular-nums opacity-85">{m.details}</p> : null}
          </li>
        ))}
      </ul>
    </div>
  );
}

/** The plan's errors (red) and warnings (amber), each in the interface language; nothing when there are none. */
export function MessagesPanel({ errors, warnings, closedCircuit = false }: MessagesPanelProps) {
  const { t } = useTranslation();
  if (errors.length === 0 && warnings.length === 0) return null;
  const tr = (key: string, values?: Record<string, unknown>) => t(key, values ?? {});
  return (
    <div className="space-y-2" data-testid="messages-panel" role="status">
      {errors.length > 0 ? (
        <MessageList
          kind="error"
          title={t("planResults.messages.errors")}
          items={errors.map((m) => showMessage(m, tr, closedCircuit))}
        />
      ) : null}
      {warnings.length > 0 ? (
        <MessageList
          kind="warning"
          title={t("planResults.messages.warnings")}
          items={warnings.map((m) => showMessage(m, tr, closedCircuit))}
        />
      ) : null}
    </div>
  );
}
