import { useTranslation } from "react-i18next";
import type { SacBand, SacResult } from "../../engine/engine";
import { DiveParametersPanel } from "../shared/EnvironmentSettings";
import { Field } from "../shared/Field";
import { Figure, NoteBox, Panel, ResultBox } from "../shared/Panel";
import { UnitButton } from "../shared/UnitButton";
import { otherDepthUnit, otherPressureUnit, otherVolumeUnit, UNIT_LABELS } from "../shared/units";
import { useSacCalculator, type SacTextField } from "./useSacCalculator";
import { unitSymbol } from "../../i18n";

const BAND_TONES: Record<SacBand, string> = {
  excellent: "text-green-700 dark:text-green-400",
  good: "text-blue-700 dark:text-blue-400",
  average: "text-amber-700 dark:text-amber-400",
  high: "text-red-700 dark:text-red-400",
};

function SacRate({ result }: { result: SacResult }) {
  const { t } = useTranslation();
  const band = result.band || "high";
  return (
    <ResultBox title={t("sac.results")} testId="sac-result">
      <div className="grid grid-cols-2 gap-2">
        <Figure value={result.litersPerMinText} unit={t("sac.litersPerMin")} testId="sac-liters" />
        <Figure value={result.cubicFeetPerMinText} unit={t("sac.cubicFeetPerMin")} testId="sac-cubic-feet" />
      </div>
      <p className="mt-2 text-sm">
        <span className="text-muted">{t("sac.interpretation.title")}: </span>
        <span className={`font-medium ${BAND_TONES[band]}`} data-testid="sac-band">
          {t(`sac.interpretation.${band}`)}
        </span>
      </p>
    </ResultBox>
  );
}

/** A diver's surface air consumption from a finished dive. */
export function SacCalculatorScreen() {
  const { t } = useTranslation();
  const { draft, dispatch, result } = useSacCalculator();
  const set = (field: SacTextField) => (text: string) => dispatch({ type: "text", field, text });
  const pressureButton = (testId: string) => (
    <UnitButton
      label={UNIT_LABELS[draft.pressureUnit]}
      testId={testId}
      onClick={() => dispatch({ type: "pressureUnit", unit: otherPressureUnit(draft.pressureUnit) })}
    />
  );
  return (
    <div className="flex flex-col gap-4">
      <DiveParametersPanel
        environment={draft.environment}
        onChange={(environment) => dispatch({ type: "environment", environment })}
      />
      <Panel title={t("sac.title")} subtitle={t("sac.subtitle")} testId="sac-panel">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <Field
            label={t("sac.tankVolume")}
            placeholder={t("sac.placeholder.tankVolume")}
            hint={t("sac.tankVolumeHint")}
            value={draft.volume}
            testId="sac-volume"
            onChange={set("volume")}
            unitButton={
              <UnitButton
                label={UNIT_LABELS[draft.volumeUnit]}
                testId="sac-volume-unit"
                onClick={() => dispatch({ type: "volumeUnit", unit: otherVolumeUnit(draft.volumeUnit) })}
              />
            }
          />
          <Field
            label={t("sac.averageDepth")}
            placeholder={t("mod.placeholder.depth")}
            value={draft.depth}
            testId="sac-depth"
            onChange={set("depth")}
            unitButton={
              <UnitButton
                label={UNIT_LABELS[draft.depthUnit]}
                testId="sac-depth-unit"
                onClick={() => dispatch({ type: "depthUnit", unit: otherDepthUnit(draft.depthUnit) })}
              />
            }
          />
          <Field
            label={t("sac.startPressure")}
            placeholder={t("blending.placeholder.pressure")}
            value={draft.startPressure}
            testId="sac-start-pressure"
            onChange={set("startPressure")}
            unitButton={pressureButton("sac-start-pressure-unit")}
          />
          <Field
            label={t("sac.endPressure")}
            placeholder={t("blending.placeholder.pressure")}
            value={draft.endPressure}
            testId="sac-end-pressure"
            onChange={set("endPressure")}
            unitButton={pressureButton("sac-end-pressure-unit")}
          />
          <Field
            label={t("sac.diveTime")}
            placeholder={t("sac.placeholder.diveTime")}
            suffix={unitSymbol("min")}
            value={draft.time}
            testId="sac-time"
            onChange={set("time")}
          />
        </div>
        {result ? <SacRate result={result} /> : null}
      </Panel>
      <NoteBox kind="info" title={t("sac.infoTitle")}>
        <p>{t("sac.infoText")}</p>
      </NoteBox>
    </div>
  );
}
