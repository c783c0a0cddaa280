import { AlertTriangle, CheckCircle2, XCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { DivePlanResult } from "../../engine/types";
import { formatDepth, formatTrimmed, type DepthUnit } from "../display";
import { decoTimeLabel, decoTimeValue } from "./decoTime";
import { hasSchedule, showVerdict, verdictOf, VERDICT_TEXT } from "./verdict";
import { unitSymbol } from "../../i18n";

export interface PlanKeyFiguresProps {
  result: DivePlanResult;
  depthUnit: DepthUnit;
}

function Figure({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div className="flex min-w-0 items-baseline gap-1.5" data-testid={testId}>
      <dt className="text-xs text-muted">{label}</dt>
      <dd className="text-sm font-semibold tabular-nums text-fg">{value}</dd>
    </div>
  );
}

const VERDICT_ICONS = { fine: CheckCircle2, caution: AlertTriangle, danger: XCircle } as const;

/**
 * A slim strip of what a diver watches while editing, kept in view above the inputs: the engine's
 * verdict with its worst reason, and the plan's key figures whenever it has a schedule.
 */
export function PlanKeyFigures({ result, depthUnit }: PlanKeyFiguresProps) {
  const { t } = useTranslation();
  const closed = result.circuitType === "closed";
  const tr = (key: string, values?: Record<string, unknown>) => t(key, values ?? {});
  const verdict = showVerdict(verdictOf(result), tr, closed, result.isValid);
  const Icon = VERDICT_ICONS[verdict.level];
  const min = unitSymbol("min");
  const followsPreviousDive = result.residualCnsPercent > 0 || result.residualOtu > 0;
  return (
    <div
      className="@container flex flex-wrap items-center gap-x-4 gap-y-1 rounded-lg border border-line bg-surface-1/95 px-3 py-2 shadow-sm backdrop-blur"
      aria-label={t("planResults.keyFigures.label")}
      role="region"
      data-testid="plan-key-figures"
    >
      <span
        className={`inline-flex min-w-0 items-baseline gap-1.5 text-sm font-semibold ${VERDICT_TEXT[verdict.level]}`}
        data-testid="plan-validity"
        data-level={verdict.level}
      >
        <Icon size={16} className="shrink-0 self-center" aria-hidden="true" />
        <span data-testid="verdict-title">{verdict.title}</span>
        {verdict.worst ? (
          <span
            className="min-w-0 break-words font-normal text-fg"
            data-testid="verdict-reason"
            data-code={verdict.worst.code}
          >
            · {verdict.worst.text}
            {verdict.more > 0 ? ` ${t("planResults.verdict.more", { count: verdict.more })}` : ""}
          </span>
        ) : null}
      </span>
      {hasSchedule(result) ? (
        <dl className="flex flex-wrap items-baseline gap-x-3 gap-y-1 @2xl:gap-x-5">
          <Figure
            label={t("planResults.keyFigures.runtime")}
            value={`${formatTrimmed(result.totalRuntime)} ${min}`}
            testId="key-runtime"
          />
          <Figure label={decoTimeLabel(result, tr)} value={decoTimeValue(result, tr)} testId="key-deco" />
          <Figure
            label={t("planResults.keyFigures.firstStop")}
            value={
              result.decoStops.length > 0
                ? formatDepth(result.decoStops[0].depth, depthUnit)
                : t("planResults.keyFigures.none")
            }
            testId="key-first-stop"
          />
          <Figure
            label={t("planResults.keyFigures.cns")}
            value={
              followsPreviousDive
                ? t("planResults.previousDive.cnsWithTotal", {
                    own: result.cnsOxygenPercent,
                    total: result.totalCnsPercent,
                  })
                : `${result.cnsOxygenPercent}%`
            }
            testId="key-cns"
          />
        </dl>
      ) : null}
    </div>
  );
}
