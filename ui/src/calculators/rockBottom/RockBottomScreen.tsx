import { useTranslation } from "react-i18next";
import { formatDisplayFixed, type RockBottomResult } from "../../engine/engine";
import { Select } from "../../shell/components/Select";
import { Switch } from "../../shell/components/Switch";
import { orNoResult } from "../shared/engineCall";
import { DiveParametersPanel } from "../shared/EnvironmentSettings";
import { Field } from "../shared/Field";
import { Figure, NoteBox, Panel, ResultBox } from "../shared/Panel";
import { UnitButton } from "../shared/UnitButton";
import { otherDepthUnit, otherSpeedUnit, UNIT_LABELS } from "../shared/units";
import { STRESS_FACTORS, useRockBottom, type RockBottomTextField } from "./useRockBottom";
import { unitSymbol } from "../../i18n";

const whole = (value: number) => orNoResult(() => formatDisplayFixed(value, 0)) ?? "-";

function MinimumGasReserve({ result }: { result: RockBottomResult }) {
  const { t } = useTranslation();
  return (
    <ResultBox title={t("rockBottom.results")} testId="rock-bottom-result">
      <div className="grid grid-cols-2 gap-2">
        <div>
          <Figure value={whole(result.gasLitersRounded)} unit={t("rockBottom.gasLiters")} testId="rock-bottom-liters" />
          <p className="text-xs text-muted">{t("rockBottom.gasVolume")}</p>
        </div>
        <div>
          <Figure value={whole(result.turnPressureBarRounded)} unit={unitSymbol("bar")} testId="rock-bottom-bar" />
          <p className="text-sm tabular-nums text-muted" data-testid="rock-bottom-psi">
            ({whole(result.turnPressurePsiRounded)} psi)
          </p>
          <p className="text-xs text-muted">{t("rockBottom.turnPressure")}</p>
        </div>
      </div>
      <div className="mt-2 border-t border-line pt-2">
        <Figure value={result.ascentTimeText} unit={unitSymbol("min")} testId="rock-bottom-ascent" />
        <p className="text-xs text-muted">{t("rockBottom.ascentTime")}</p>
      </div>
    </ResultBox>
  );
}

/** The minimum gas for an emergency ascent from the deepest point, and the pressure to turn at. */
export function RockBottomScreen() {
  const { t } = useTranslation();
  const { draft, dispatch, result } = useRockBottom();
  const set = (field: RockBottomTextField) => (text: string) => dispatch({ type: "text", field, text });
  const depthLabel = UNIT_LABELS[draft.depthUnit];
  return (
    <div className="flex flex-col gap-4">
      <DiveParametersPanel
        environment={draft.environment}
        onChange={(environment) => dispatch({ type: "environment", environment })}
      />
      <Panel title={t("rockBottom.title")} subtitle={t("rockBottom.subtitle")} testId="rock-bottom-panel">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <Field
            label={t("rockBottom.maxDepth")}
            placeholder={t("rockBottom.placeholder.maxDepth")}
            value={draft.maxDepth}
            testId="rock-bottom-depth"
            onChange={set("maxDepth")}
            unitButton={
              <UnitButton
                label={depthLabel}
                testId="rock-bottom-depth-unit"
                onClick={() => dispatch({ type: "depthUnit", unit: otherDepthUnit(draft.depthUnit) })}
              />
            }
          />
          <Field
            label={t("rockBottom.tankVolume")}
            placeholder={t("sac.placeholder.tankVolume")}
            suffix={unitSymbol("l")}
            value={draft.tankVolume}
            testId="rock-bottom-volume"
            onChange={set("tankVolume")}
          />
          <Field
            label={t("rockBottom.sacRate")}
            placeholder={t("rockBottom.placeholder.sacRate")}
            suffix={unitSymbol("lPerMin")}
            value={draft.sacRate}
            testId="rock-bottom-sac"
            onChange={set("sacRate")}
          />
          {draft.shareAir ? (
            <Select
              label={t("rockBottom.stressFactor")}
              value={draft.stressFactor}
              data-testid="rock-bottom-stress"
              onChange={(e) => dispatch({ type: "stressFactor", value: e.target.value })}
              options={STRESS_FACTORS.map((f) => ({ value: f.value, label: t(f.key) }))}
            />
          ) : null}
          <Field
            label={t("rockBottom.ascentRate")}
            placeholder={t("rockBottom.placeholder.ascentRate")}
            value={draft.ascentRate}
            testId="rock-bottom-ascent-rate"
            onChange={set("ascentRate")}
            unitButton={
              <UnitButton
                label={UNIT_LABELS[draft.ascentRateUnit]}
                testId="rock-bottom-ascent-rate-unit"
                onClick={() => dispatch({ type: "ascentRateUnit", unit: otherSpeedUnit(draft.ascentRateUnit) })}
              />
            }
          />
        </div>
        <Switch
          label={t("rockBottom.shareAir")}
          checked={draft.shareAir}
          onChange={(on) => dispatch({ type: "shareAir", on })}
        />
        <hr className="border-line" />
        <Switch
          label={t("rockBottom.safetyStop")}
          checked={draft.safetyStop}
          onChange={(on) => dispatch({ type: "safetyStop", on })}
        />
        {draft.safetyStop ? (
          <div className="grid grid-cols-2 gap-3">
            <Field
              label={t("rockBottom.stopDepth")}
              placeholder={t("rockBottom.stopDepth")}
              suffix={depthLabel}
              value={draft.stopDepth}
              testId="rock-bottom-stop-depth"
              onChange={set("stopDepth")}
            />
            <Field
              label={t("rockBottom.stopDuration")}
              placeholder={t("rockBottom.stopDuration")}
              suffix={unitSymbol("min")}
              value={draft.stopDuration}
              testId="rock-bottom-stop-duration"
              onChange={set("stopDuration")}
            />
          </div>
        ) : null}
        {result ? <MinimumGasReserve result={result} /> : null}
      </Panel>
      <NoteBox kind="warning" title={t("rockBottom.warning.title")}>
        <p>{t("rockBottom.warning.text")}</p>
      </NoteBox>
      <NoteBox kind="info" title={t("rockBottom.infoTitle")}>
        <p>{t("rockBottom.infoText")}</p>
      </NoteBox>
    </div>
  );
}
