import { CheckCircle2, XCircle } from "lucide-react";
import { Fragment } from "react";
import { useTranslation } from "react-i18next";
import type { SuccessiveDivesAnalysis, SuccessiveSuggestion } from "../../engine/engine";
import { UNIT_LABELS, type DepthUnit } from "../shared/units";
import { diveTimeText, hoursAndMinutes, limitText, valueOrInfinity } from "./display";
import { depthText } from "./useSuccessiveDives";
import { NoDecoBasisLine } from "../shared/NoDecoBasisLine";

const MODE_KEYS: Record<SuccessiveDivesAnalysis["mode"], string> = {
  verify: "successiveDives.mode.verify",
  suggest_interval: "successiveDives.mode.suggest_interval",
  suggest_depth: "successiveDives.mode.suggest_depth",
  suggest_time: "successiveDives.mode.suggest_time",
  incomplete: "successiveDives.mode.incomplete",
};

function SuggestionLine({ suggestion, depthUnit }: { suggestion: SuccessiveSuggestion; depthUnit: DepthUnit }) {
  const { t } = useTranslation();
  const unit = UNIT_LABELS[depthUnit];
  const showDepth = (m: number) => depthText(m, depthUnit);
  let line: string;
  let raw: string;
  if (suggestion.type === "interval") {
    line = t("successiveDives.result.minimumInterval", {
      n: suggestion.index + 2,
      ...hoursAndMinutes(suggestion.suggestedValue ?? 0),
    });
    raw = String(suggestion.rawValue ?? "");
  } else if (suggestion.type === "depth") {
    line = t("successiveDives.result.maximumDepth", {
      n: suggestion.index + 1,
      value: valueOrInfinity(suggestion.suggestedValue, showDepth),
      unit,
    });
    raw = `${valueOrInfinity(suggestion.rawValue, showDepth)}${unit}`;
  } else {
    line = t("successiveDives.result.maximumTime", {
      n: suggestion.index + 1,
      value: valueOrInfinity(suggestion.suggestedValue),
    });
    raw = valueOrInfinity(suggestion.rawValue);
  }
  return (
    <li>
      <p className="font-medium text-fg">{line}</p>
      <p className="text-xs text-muted">
        {t("successiveDives.result.theoreticalValue", { value: raw })} {t("successiveDives.result.safetyMarginApplied")}
      </p>
    </li>
  );
}

/** The day at a glance: feasible or not, each dive against its limit, suggestions, errors and warnings. */
export function ResultSummary({
  analysis,
  depthUnit,
}: {
  analysis: SuccessiveDivesAnalysis | null;
  depthUnit: DepthUnit;
}) {
  const { t } = useTranslation();
  if (!analysis) {
    return (
      <section
        className="rounded-lg border border-line bg-surface-1 p-4 text-sm text-muted"
        data-testid="result-summary"
      >
        {t("successiveDives.enterDataToCalculate")}
      </section>
    );
  }
  const unit = UNIT_LABELS[depthUnit];
  const suggestions = analysis.suggestions ?? [];
  return (
    <section
      role="status"
      aria-live="polite"
      className="flex flex-col gap-3 rounded-lg border border-line bg-surface-1 p-4 text-sm shadow-sm"
      data-testid="result-summary"
    >
      <header
        className={`flex items-center gap-2 text-base font-semibold ${
          analysis.isFeasible ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400"
        }`}
      >
        {analysis.isFeasible ? <CheckCircle2 size={18} aria-hidden="true" /> : <XCircle size={18} aria-hidden="true" />}
        <span data-testid="result-feasible">
          {analysis.isFeasible ? t("successiveDives.result.feasible") : t("successiveDives.result.notFeasible")}
        </span>
      </header>
      <p className="text-muted" data-testid="result-mode">
        {t("successiveDives.result.mode", { mode: t(MODE_KEYS[analysis.mode]), gfHigh: analysis.gfHighUsed })}
      </p>
      <NoDecoBasisLine basis={analysis.ndlBasis} depthUnit={depthUnit} testId="ndl-basis" />
      <ul className="flex flex-col gap-1 tabular-nums">
        {analysis.dives.map((dive, i) => {
          const interval = analysis.intervals[i];
          const ndl = dive.ndlAvailable.minutes;
          return (
            <Fragment key={dive.diveNumber}>
              <li className="flex flex-wrap justify-between gap-x-4" data-testid={`result-dive-${dive.diveNumber}`}>
                <span className="text-fg">
                  {t("successiveDives.result.diveLine", {
                    n: dive.diveNumber,
                    depth: depthText(dive.depth, depthUnit),
                    unit,
                    duration: diveTimeText(dive, suggestions),
                    gas: dive.gasName,
                  })}
                </span>
                <span className="text-muted">
                  {t("successiveDives.result.ndl", { ndl: limitText(dive.ndlAvailable) })}
                  {!dive.isNoDeco && ndl !== null ? (
                    <span className="ml-2 text-red-700 dark:text-red-400">
                      {t("successiveDives.result.exceedsNdl", { minutes: dive.duration - ndl })}
                    </span>
                  ) : null}
                </span>
              </li>
              {typeof interval === "number" && i < analysis.dives.length - 1 ? (
                <li className="pl-4 text-muted" data-testid={`result-interval-${i + 1}`}>
                  {t("successiveDives.result.surfaceInterval", hoursAndMinutes(interval))}
                </li>
              ) : null}
            </Fragment>
          );
        })}
      </ul>
      {suggestions.length > 0 ? (
        <div data-testid="result-suggestions">
          <h3 className="mb-1 font-semibold text-fg">{t("successiveDives.result.suggestions")}</h3>
          <ul className="flex flex-col gap-1">
            {suggestions.map((s) => (
              <SuggestionLine key={`${s.type}-${s.index}`} suggestion={s} depthUnit={depthUnit} />
            ))}
          </ul>
        </div>
      ) : null}
      {analysis.errors.length > 0 ? (
        <div data-testid="result-errors">
          <h3 className="mb-1 font-semibold text-red-700 dark:text-red-400">{t("successiveDives.result.errors")}</h3>
          <ul className="list-disc pl-5 text-fg">
            {analysis.errors.map((text) => (
              <li key={text}>{text}</li>
            ))}
          </ul>
        </div>
      ) : null}
      {analysis.warnings.length > 0 ? (
        <div data-testid="result-warnings">
          <h3 className="mb-1 font-semibold text-amber-700 dark:text-amber-400">
            {t("successiveDives.result.warnings")}
          </h3>
          <ul className="list-disc pl-5 text-fg">
            {analysis.warnings.map((text) => (
              <li key={text}>{text}</li>
            ))}
          </ul>
        </div>
      ) : null}
    </section>
  );
}
