import type { Dispatch } from "react";
import { Trash2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { formatDisplayFixed, type AnalyzedDive } from "../../engine/engine";
import { Badge } from "../../shell/components/Badge";
import { orNoResult } from "../shared/engineCall";
import { Field } from "../shared/Field";
import { UNIT_LABELS, type DepthUnit } from "../shared/units";
import { limitText, valueOrInfinity } from "./display";
import { depthText, type DiveDraft, type Recommendations, type SuccessiveDivesAction } from "./useSuccessiveDives";

export interface DiveCardProps {
  index: number;
  dive: DiveDraft;
  depthUnit: DepthUnit;
  analysed?: AnalyzedDive;
  recommended: Recommendations["dives"][number];
  removable: boolean;
  activePpo2: number;
  dispatch: Dispatch<SuccessiveDivesAction>;
}

/** One dive of the day: depth, time and mix, and how it stands against its limit. */
export function DiveCard({
  index,
  dive,
  depthUnit,
  analysed,
  recommended,
  removable,
  activePpo2,
  dispatch,
}: DiveCardProps) {
  const { t } = useTranslation();
  const number = index + 1;
  const unit = UNIT_LABELS[depthUnit];
  const showDepth = (meters: number) => depthText(meters, depthUnit);
  const depthPlaceholder = recommended.depth
    ? valueOrInfinity(recommended.depth.value, showDepth)
    : index === 0
      ? undefined
      : t("successiveDives.optional");
  const timePlaceholder = recommended.time
    ? valueOrInfinity(recommended.time.value)
    : index === 0
      ? undefined
      : t("successiveDives.optional");
  const ndlMinutes = analysed?.ndlAvailable.unlimited ? null : (analysed?.ndlAvailable.minutes ?? null);
  const withinLimit = analysed ? ndlMinutes === null || dive.duration === null || ndlMinutes >= dive.duration : true;
  const usedPercent =
    dive.duration !== null && ndlMinutes !== null && ndlMinutes > 0
      ? orNoResult(() => formatDisplayFixed((dive.duration! / ndlMinutes) * 100, 0))
      : null;
  return (
    <section
      className="min-w-0 rounded-lg border border-line bg-surface-1 p-4 shadow-sm"
      data-testid={`dive-card-${number}`}
      aria-labelledby={`dive-title-${dive.id}`}
    >
      <header className="mb-3 flex items-center justify-between gap-2">
        <div className="flex items-center gap-2">
          <h2 id={`dive-title-${dive.id}`} className="text-base font-semibold text-fg">
            {t("successiveDives.dive", { n: number })}
          </h2>
          {analysed ? (
            analysed.isNoDeco ? (
              <Badge kind="success">{t("successiveDives.noDeco")}</Badge>
            ) : (
              <Badge kind="danger">{t("successiveDives.requiresDeco")}</Badge>
            )
          ) : null}
        </div>
        {removable ? (
          <button
            type="button"
            onClick={() => dispatch({ type: "removeDive", index })}
            aria-label={t("successiveDives.removeDive", { n: number })}
            className="rounded-md p-1.5 text-muted hover:bg-surface-3 hover:text-red-600 focus-ring"
          >
            <Trash2 size={16} aria-hidden="true" />
          </button>
        ) : null}
      </header>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <div className="flex min-w-0 flex-col gap-1">
          <Field
            label={t("successiveDives.depth", { unit })}
            value={dive.depthText}
            placeholder={depthPlaceholder}
            testId={`dive-${number}-depth`}
            onChange={(text) => dispatch({ type: "depth", index, text })}
          />
          {recommended.depth ? (
            <Recommendation
              max={`${valueOrInfinity(recommended.depth.value, showDepth)} ${unit}`}
              raw={`${valueOrInfinity(recommended.depth.raw, showDepth)} ${unit}`}
              testId={`dive-${number}-depth-recommended`}
            />
          ) : null}
        </div>
        <div className="flex min-w-0 flex-col gap-1">
          <Field
            label={t("successiveDives.time")}
            value={dive.durationText}
            placeholder={timePlaceholder}
            inputMode="numeric"
            testId={`dive-${number}-time`}
            onChange={(text) => dispatch({ type: "duration", index, text })}
          />
          {recommended.time ? (
            <Recommendation
              max={`${valueOrInfinity(recommended.time.value)} min`}
              raw={`${valueOrInfinity(recommended.time.raw)} min`}
              testId={`dive-${number}-time-recommended`}
            />
          ) : null}
        </div>
        <div className="flex min-w-0 flex-col gap-1">
          <Field
            label={t("successiveDives.o2Percentage")}
            value={dive.o2Text}
            placeholder={t("mod.placeholder.o2")}
            inputMode="numeric"
            testId={`dive-${number}-o2`}
            onChange={(text) => dispatch({ type: "o2", index, text })}
            onBlur={() => dispatch({ type: "o2Left", index, activePpo2 })}
          />
          <p className="text-xs text-muted" data-testid={`dive-${number}-gas`}>
            {dive.gas.name}
          </p>
        </div>
      </div>
      {analysed ? (
        <div className="mt-3 flex flex-wrap gap-x-6 gap-y-1 text-sm tabular-nums">
          <p
            className={withinLimit ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400"}
            data-testid={`dive-${number}-ndl`}
          >
            {t("successiveDives.ndlAvailable", { ndl: limitText(analysed.ndlAvailable) })}
          </p>
          {dive.duration !== null ? (
            <p className="text-muted" data-testid={`dive-${number}-ndl-used`}>
              {usedPercent === null
                ? t("successiveDives.ndlUsed", { time: dive.duration })
                : t("successiveDives.ndlUsedPercent", { time: dive.duration, percent: usedPercent })}
            </p>
          ) : null}
        </div>
      ) : null}
    </section>
  );
}

function Recommendation({ max, raw, testId }: { max: string; raw: string; testId: string }) {
  const { t } = useTranslation();
  return (
    <div className="text-xs" data-testid={testId}>
      <p className="font-medium text-[var(--vz-accent-text)]">{t("successiveDives.recommendedMax", { value: max })}</p>
      <p className="text-muted">
        {t("successiveDives.theoreticalMax", { value: raw })} {t("successiveDives.safetyMarginApplied")}
      </p>
    </div>
  );
}
