import { useTranslation } from "react-i18next";
import { UnitButton } from "../../shell/components/UnitButton";
import { depthUnitLabel } from "../display";
import type { PlannerAction } from "../state/reducer";
import { inputErrors } from "../state/request";
import type { PlannerState } from "../state/types";
import { PlanTextField } from "./DepthTextField";
import { FieldLabel } from "./FieldLabel";
import type { Dispatch } from "react";
import { unitSymbol } from "../../i18n";

/** The unit button of a depth field: shows the unit, switches to the other. */
export function DepthUnitButton({ state, dispatch }: { state: PlannerState; dispatch: Dispatch<PlannerAction> }) {
  const { t } = useTranslation();
  const feet = state.depthUnit === "feet";
  return (
    <UnitButton
      unit={depthUnitLabel(state.depthUnit)}
      label={t(feet ? "planner.inputs.switchToMeters" : "planner.inputs.switchToFeet")}
      onClick={() => dispatch({ type: "setDepthUnit", unit: feet ? "meters" : "feet" })}
    />
  );
}

/** Maximum depth, bottom time (single level only), water type and altitude. */
export function MainInputs({ state, dispatch }: { state: PlannerState; dispatch: Dispatch<PlannerAction> }) {
  const { t } = useTranslation();
  const errors = inputErrors(state);
  const error = (invalid: boolean) => (invalid ? t("common.notANumber") : null);
  const water = state.environment.waterType;
  const waterButton = (value: "salt" | "fresh", key: string) => (
    <button
      type="button"
      aria-pressed={water === value}
      onClick={() => dispatch({ type: "setWaterType", waterType: value })}
      className={`min-h-9 flex-1 rounded-md border px-3 py-1 text-sm font-medium leading-tight hyphens-auto focus-ring ${
        water === value
          ? "border-accent bg-accent/15 text-fg"
          : "border-line bg-surface-2 text-muted hover:bg-surface-3 hover:text-fg"
      }`}
    >
      {t(key)}
    </button>
  );
  return (
    <div className="grid grid-cols-2 gap-4 xl:grid-cols-4" data-testid="main-inputs">
      {!state.multiLevel ? (
        <>
          <PlanTextField
            label={t("planner.inputs.maxDepth")}
            tip={t("planner.tips.maxDepth")}
            value={state.depthText}
            placeholder={t("planner.inputs.maxDepth")}
            onChange={(text) => dispatch({ type: "setDepthText", text })}
            suffix={<DepthUnitButton state={state} dispatch={dispatch} />}
            testId="depth-input"
            error={error(errors.depth)}
          />
          <PlanTextField
            label={t("planner.inputs.bottomTime")}
            tip={t("planner.tips.bottomTime")}
            value={state.bottomTimeText}
            placeholder={t("planner.inputs.bottomTime")}
            onChange={(text) => dispatch({ type: "setBottomTimeText", text })}
            suffix={<span className="min-w-10 text-center text-sm text-muted">{unitSymbol("min")}</span>}
            testId="time-input"
            error={error(errors.bottomTime)}
          />
        </>
      ) : null}
      <div className="flex flex-col gap-1">
        <FieldLabel tip={t("planner.tips.waterType")}>{t("planner.inputs.waterType")}</FieldLabel>
        <div className="flex gap-2" role="group" aria-label={t("planner.inputs.waterType")}>
          {waterButton("salt", "planner.inputs.saltWater")}
          {waterButton("fresh", "planner.inputs.freshWater")}
        </div>
      </div>
      <div className="flex flex-col gap-1">
        <PlanTextField
          label={t("planner.inputs.altitude")}
          tip={t("planner.tips.altitude")}
          value={state.altitudeText}
          placeholder="0"
          onChange={(text) => dispatch({ type: "setAltitudeText", text })}
          suffix={<DepthUnitButton state={state} dispatch={dispatch} />}
          testId="altitude-input"
          error={error(errors.altitude)}
        />
        {state.environment.altitude > 0 ? (
          <p className="text-xs text-amber-700 dark:text-amber-300">{t("planner.inputs.altitudeNote")}</p>
        ) : null}
      </div>
    </div>
  );
}
