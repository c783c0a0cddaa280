import { AlertTriangle, CheckCircle2, XCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { DivePlanResult } from "../../engine/types";
import { showVerdict, verdictOf, VERDICT_TEXT, VERDICT_TONE } from "./verdict";

const ICONS = { fine: CheckCircle2, caution: AlertTriangle, danger: XCircle } as const;

/**
 * The engine's verdict on the plan: its level in words and every reason, worst first. The summary
 * and the shared view show it; `print` draws it in the report's light colours.
 */
export function VerdictBanner({
  result,
  className = "",
  print = false,
}: {
  result: Pick<DivePlanResult, "verdict" | "isValid" | "circuitType">;
  className?: string;
  print?: boolean;
}) {
  const { t } = useTranslation();
  const tr = (key: string, values?: Record<string, unknown>) => t(key, values ?? {});
  const verdict = showVerdict(verdictOf(result), tr, result.circuitType === "closed", result.isValid);
  const Icon = ICONS[verdict.level];
  const tone = print
    ? {
        fine: "border-green-600 text-green-800",
        caution: "border-amber-600 text-amber-800",
        danger: "border-red-600 text-red-700",
      }[verdict.level]
    : VERDICT_TONE[verdict.level];
  return (
    <div
      className={`rounded-lg border-2 px-3 py-2 ${tone} ${className}`}
      data-testid="plan-verdict"
      data-level={verdict.level}
    >
      <p className={`flex items-center gap-2 text-sm font-semibold ${print ? "" : VERDICT_TEXT[verdict.level]}`}>
        <Icon size={16} className="shrink-0" aria-hidden="true" />
        <span data-testid="verdict-title">{verdict.title}</span>
        {verdict.worst ? (
          <span className="font-normal" data-testid="verdict-reason" data-code={verdict.worst.code}>
            · {verdict.worst.text}
          </span>
        ) : null}
      </p>
      {verdict.reasons.length > 1 ? (
        <ul className={`mt-1 space-y-0.5 pl-6 text-xs ${print ? "text-slate-700" : "text-fg"}`}>
          {verdict.reasons.slice(1).map((reason, i) => (
            <li key={`${reason.code}-${i}`} data-code={reason.code} data-level={reason.level}>
              {reason.text}
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
