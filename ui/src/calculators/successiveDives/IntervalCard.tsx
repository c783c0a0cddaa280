import type { Dispatch } from "react";
import { Clock } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Field } from "../shared/Field";
import { hoursAndMinutes } from "./display";
import type { IntervalDraft, Recommendations, SuccessiveDivesAction } from "./useSuccessiveDives";
import { unitSymbol } from "../../i18n";

export interface IntervalCardProps {
  index: number;
  interval: IntervalDraft;
  recommended: Recommendations["intervals"][number];
  dispatch: Dispatch<SuccessiveDivesAction>;
}

/** The surface interval between two dives, in hours and minutes. */
export function IntervalCard({ index, interval, recommended, dispatch }: IntervalCardProps) {
  const { t } = useTranslation();
  const suggested = recommended ? hoursAndMinutes(recommended.value) : null;
  const raw = recommended ? hoursAndMinutes(recommended.raw) : null;
  return (
    <section
      className="flex flex-wrap items-end gap-3 rounded-lg border border-dashed border-line bg-surface-2 px-4 py-3"
      data-testid={`interval-card-${index + 1}`}
    >
      <p className="flex items-center gap-2 self-center text-sm font-medium text-fg">
        <Clock size={16} className="text-muted" aria-hidden="true" />
        {t("successiveDives.surfaceInterval")}
      </p>
      <Field
        className="w-28"
        label={t("successiveDives.hours")}
        value={interval.hoursText}
        placeholder={suggested ? String(suggested.h) : "0"}
        suffix={unitSymbol("h")}
        inputMode="numeric"
        testId={`interval-${index + 1}-hours`}
        onChange={(text) => dispatch({ type: "intervalHours", index, text })}
        onBlur={() => dispatch({ type: "intervalLeft", index })}
      />
      <Field
        className="w-28"
        label={t("successiveDives.minutes")}
        value={interval.minutesText}
        placeholder={suggested ? String(suggested.m) : "0"}
        suffix={unitSymbol("min")}
        inputMode="numeric"
        testId={`interval-${index + 1}-minutes`}
        onChange={(text) => dispatch({ type: "intervalMinutes", index, text })}
        onBlur={() => dispatch({ type: "intervalLeft", index })}
      />
      {suggested && raw ? (
        <div className="text-xs" data-testid={`interval-${index + 1}-recommended`}>
          <p className="font-medium text-[var(--vz-accent-text)]">
            {t("successiveDives.recommendedInterval", suggested)}
          </p>
          <p className="text-muted">{t("successiveDives.theoreticalMin", raw)}</p>
        </div>
      ) : null}
    </section>
  );
}
