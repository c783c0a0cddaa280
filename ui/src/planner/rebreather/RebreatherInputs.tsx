import { AlertTriangle } from "lucide-react";
import { useId, useMemo, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import { Card } from "../../shell/components/Card";
import { createGasMix, gasPresets } from "../../engine/engine";
import { depthInUnit, depthUnitLabel, formatTrimmed } from "../display";
import { DepthUnitButton } from "../inputs/MainInputs";
import { FilteredInput } from "../inputs/FilteredInput";
import { FieldLabel, PanelHeading } from "../inputs/FieldLabel";
import type { PlannerAction } from "../state/reducer";
import type { PlannerState } from "../state/types";
import {
  HIGH_SETPOINT,
  LOW_SETPOINT,
  readDiluentHe,
  readDiluentO2,
  readSetpoint,
  readSwitchDepth,
  showSwitchDepth,
} from "./rebreatherRules";
import { unitSymbol } from "../../i18n";

const CUSTOM = "custom";

/** Setpoints, their switch depth and the diluent of a closed-circuit dive. */
export function RebreatherInputs({
  state,
  dispatch,
  maxDepth,
}: {
  state: PlannerState;
  dispatch: Dispatch<PlannerAction>;
  /** The plan's maximum depth in metres (the switch depth's placeholder). */
  maxDepth: number;
}) {
  const { t } = useTranslation();
  const presetId = useId();
  const presets = useMemo(() => gasPresets(), []);
  const { setpoint, diluent, depthUnit } = state;
  const preset = presets.find((p) => p.o2 === diluent.o2 && p.he === diluent.he);
  const setDiluent = (mix: { o2: number; he: number } | undefined) => {
    if (mix) dispatch({ type: "setDiluent", diluent: createGasMix(mix.o2, mix.he, true, false) });
  };
  const unit = depthUnitLabel(depthUnit);
  const showSwitch = (m: number) => showSwitchDepth(m, depthUnit);

  return (
    <Card data-testid="rebreather-inputs">
      <div className="grid gap-6 lg:grid-cols-2">
        <section>
          <PanelHeading title={t("planner.rebreather.setpointTitle")} />
          <div className="grid grid-cols-3 gap-3">
            <FilteredInput
              label={t("planner.rebreather.lowSetpoint")}
              tip={t("planner.rebreather.tips.low")}
              unit={unitSymbol("bar")}
              value={setpoint.lowSetpoint}
              show={String}
              read={(text) => readSetpoint(text, LOW_SETPOINT)}
              onValue={(lowSetpoint) => dispatch({ type: "updateSetpoint", changes: { lowSetpoint } })}
              testId="low-setpoint"
            />
            <FilteredInput
              label={t("planner.rebreather.highSetpoint")}
              tip={t("planner.rebreather.tips.high")}
              unit={unitSymbol("bar")}
              value={setpoint.highSetpoint}
              show={String}
              read={(text) => readSetpoint(text, HIGH_SETPOINT)}
              onValue={(highSetpoint) => dispatch({ type: "updateSetpoint", changes: { highSetpoint } })}
              testId="high-setpoint"
            />
            <FilteredInput
              label={t("planner.rebreather.switchDepth")}
              tip={t("planner.rebreather.tips.switchDepth")}
              value={setpoint.switchDepth}
              show={showSwitch}
              read={(text) => readSwitchDepth(text, depthUnit)}
              onValue={(switchDepth) => dispatch({ type: "updateSetpoint", changes: { switchDepth } })}
              placeholder={String(depthInUnit(maxDepth, depthUnit))}
              suffix={<DepthUnitButton state={state} dispatch={dispatch} />}
              testId="switch-depth"
            />
          </div>
          <p className="mt-2 text-sm text-muted tabular-nums" data-testid="setpoint-summary">
            {t("planner.rebreather.summary", {
              low: formatTrimmed(setpoint.lowSetpoint),
              high: formatTrimmed(setpoint.highSetpoint),
              depth:
                setpoint.switchDepth > 0
                  ? `${depthInUnit(setpoint.switchDepth, depthUnit)}${unit}`
                  : t("planner.rebreather.maxDepth"),
            })}
          </p>
        </section>
        <section>
          <PanelHeading title={t("planner.rebreather.diluentTitle")} />
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
            <div className="col-span-2 flex flex-col gap-1 sm:col-span-1">
              <FieldLabel htmlFor={presetId}>{t("planner.rebreather.preset")}</FieldLabel>
              <select
                id={presetId}
                value={preset ? preset.name : CUSTOM}
                onChange={(e) => {
                  const chosen = presets.find((p) => p.name === e.currentTarget.value);
                  if (chosen) setDiluent(chosen);
                }}
                className="h-9 rounded-md border border-line bg-surface-1 px-2 text-sm text-fg focus-ring"
              >
                {presets.map((p) => (
                  <option key={p.name} value={p.name}>
                    {p.name}
                  </option>
                ))}
                {!preset ? <option value={CUSTOM}>{t("planner.rebreather.custom")}</option> : null}
              </select>
            </div>
            <FilteredInput
              label={t("planner.rebreather.o2")}
              value={diluent.o2}
              show={String}
              read={(text) => readDiluentO2(text, diluent.he)?.o2}
              onValue={(o2) => setDiluent(readDiluentO2(String(o2), diluent.he))}
              testId="diluent-o2"
            />
            <FilteredInput
              label={t("planner.rebreather.he")}
              value={diluent.he}
              show={String}
              read={(text) => readDiluentHe(text, diluent.o2)?.he}
              onValue={(he) => setDiluent({ o2: diluent.o2, he })}
              testId="diluent-he"
            />
            <div className="flex flex-col gap-1">
              <span className="text-sm font-medium text-fg">{t("planner.rebreather.n2")}</span>
              <span className="flex h-9 items-center rounded-md border border-line bg-surface-2 px-3 text-sm text-muted tabular-nums">
                {formatTrimmed(diluent.n2)}
              </span>
            </div>
          </div>
          {diluent.o2 < 16 ? (
            <p className="mt-2 flex items-center gap-2 text-sm text-amber-700 dark:text-amber-300">
              <AlertTriangle size={14} aria-hidden="true" />
              {t("planner.rebreather.hypoxicNote")}
            </p>
          ) : null}
        </section>
      </div>
    </Card>
  );
}
