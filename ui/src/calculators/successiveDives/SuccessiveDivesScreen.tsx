import { Fragment } from "react";
import { Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Link } from "react-router-dom";
import type { PlannerSettings } from "../../engine/engine";
import { Button } from "../../shell/components/Button";
import { DiveParametersPanel } from "../shared/EnvironmentSettings";
import { DiveCard } from "./DiveCard";
import { IntervalCard } from "./IntervalCard";
import { ResultSummary } from "./ResultSummary";
import { useSuccessiveDives } from "./useSuccessiveDives";

/** The profile values the analysis uses, with the way to change them. */
function ProfileSettings({ settings }: { settings: PlannerSettings }) {
  const { t } = useTranslation();
  const item = (label: string, value: string) => (
    <div className="flex flex-col">
      <dt className="text-xs text-muted">{label}</dt>
      <dd className="text-sm font-semibold tabular-nums text-fg">{value}</dd>
    </div>
  );
  return (
    <div className="rounded-md border border-line bg-surface-2 p-3" data-testid="profile-settings">
      <div className="mb-2 flex items-center justify-between gap-2">
        <h3 className="text-sm font-semibold text-fg">{t("successiveDives.profileInfo")}</h3>
        <Link to="/diver-profile" className="text-sm text-[var(--vz-accent-text)] underline focus-ring">
          {t("successiveDives.editInProfile")}
        </Link>
      </div>
      <dl className="grid grid-cols-2 gap-2 sm:grid-cols-4">
        {item(t("successiveDives.gfLow"), `${settings.gfLow}%`)}
        {item(t("successiveDives.gfHigh"), `${settings.gfHigh}%`)}
        {item(t("successiveDives.activePpo2"), String(settings.activePpo2))}
        {item(t("successiveDives.decoPpo2"), String(settings.decoPpo2))}
      </dl>
      <p className="mt-2 text-xs text-muted" data-testid="ndl-definition">
        {t("successiveDives.limitDefinition")}
      </p>
    </div>
  );
}

/** A day of no-decompression dives with the tissue loading carried across the surface intervals. */
export function SuccessiveDivesScreen() {
  const { t } = useTranslation();
  const { draft, dispatch, settings, analysis, recommendations } = useSuccessiveDives();
  const removable = draft.dives.length > 2;
  return (
    <div className="flex flex-col gap-4">
      <DiveParametersPanel
        environment={draft.environment}
        onChange={(environment) => dispatch({ type: "environment", environment })}
      >
        <ProfileSettings settings={settings} />
      </DiveParametersPanel>
      {draft.dives.map((dive, index) => (
        <Fragment key={dive.id}>
          {index > 0 ? (
            <IntervalCard
              index={index - 1}
              interval={draft.intervals[index - 1]}
              recommended={recommendations.intervals[index - 1]}
              dispatch={dispatch}
            />
          ) : null}
          <DiveCard
            index={index}
            dive={dive}
            depthUnit={draft.depthUnit}
            analysed={analysis?.dives[index]}
            recommended={recommendations.dives[index] ?? {}}
            removable={removable}
            activePpo2={settings.activePpo2}
            dispatch={dispatch}
          />
        </Fragment>
      ))}
      <div>
        <Button icon={<Plus size={16} aria-hidden="true" />} onClick={() => dispatch({ type: "addDive" })}>
          {t("successiveDives.addDive")}
        </Button>
      </div>
      <ResultSummary analysis={analysis} depthUnit={draft.depthUnit} />
    </div>
  );
}
