import { CheckCircle2, XCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { DivePlanResult } from "../../engine/types";
import { formatDepth, type DepthUnit } from "../display";
import { LEVEL_TEXT } from "./format";
import { showMessage } from "./messages";
import { cnsTileLevel } from "./safety";

export interface PlanKeyFiguresProps {
  result: DivePlanResult;
  depthUnit: DepthUnit;
}

function Figure({ label, value, tone = "", testId }: { label: string; value: string; tone?: string; testId: string }) {
  return (
    <div className="flex min-w-0 items-baseline gap-1.5" data-testid={testId}>
      <dt className="text-xs text-muted">{label}</dt>
      <dd className={`text-sm font-semibold tabular-nums text-fg ${tone}`}>{value}</dd>
    </div>
  );
}

/** A slim strip of the figures a diver watches while editing: kept in view above the inputs. */
export function PlanKeyFigures({ result, depthUnit }: PlanKeyFiguresProps) {
  const { t } = useTranslation();
  const valid = result.isValid && result.errors.length === 0;
  const closed = result.circuitType === "closed";
  const min = t("planResults.units.min");
  const firstError = result.errors[0]
    ? showMessage(result.errors[0], (key, values) => t(key, values ?? {}), closed)
    : null;
  const gasOk = result.tankConsumption.every((tank) => tank.isAdequate);
  return (
    <div
      className="@container flex flex-wrap items-center gap-x-4 gap-y-1 rounded-lg border border-line bg-surface-1/95 px-3 py-2 shadow-sm backdrop-blur"
      aria-label={t("planResults.keyFigures.label")}
      role="region"
      data-testid="plan-key-figures"
    >
      <span
        className={`inline-flex items-center gap-1.5 text-sm font-semibold ${
          valid ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400"
        }`}
        data-testid="plan-validity"
      >
        {valid ? <CheckCircle2 size={16} aria-hidden="true" /> : <XCircle size={16} aria-hidden="true" />}
        <span className={valid ? "sr-only @2xl:not-sr-only" : ""}>
          {valid ? t("planResults.keyFigures.valid") : t("planResults.keyFigures.invalid")}
        </span>
      </span>
      {valid ? (
        <dl className="flex flex-wrap items-baseline gap-x-3 gap-y-1 @2xl:gap-x-5">
          <Figure
            label={t("planResults.keyFigures.runtime")}
            value={`${result.totalRuntime} ${min}`}
            testId="key-runtime"
          />
          <Figure
            label={t("planResults.keyFigures.decoTime")}
            value={result.totalDecoTime > 0 ? `${result.totalDecoTime} ${min}` : t("planResults.summary.noDeco")}
            testId="key-deco"
          />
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
            value={`${result.cnsOxygenPercent}%`}
            tone={LEVEL_TEXT[cnsTileLevel(result.cnsOxygenPercent)]}
            testId="key-cns"
          />
          <Figure
            label={t("planResults.keyFigures.gas")}
            value={gasOk ? t("planResults.keyFigures.gasOk") : t("planResults.keyFigures.gasShort")}
            tone={gasOk ? "" : LEVEL_TEXT.danger}
            testId="key-gas"
          />
        </dl>
      ) : firstError ? (
        <span className="min-w-0 truncate text-sm text-fg" data-testid="key-first-error">
          {firstError.text}
        </span>
      ) : null}
    </div>
  );
}
