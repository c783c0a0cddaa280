import { useEffect, useMemo, useReducer } from "react";
import type { MeasurementSystem } from "../../account/client/types";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { calculateRockBottom, type Environment, type RockBottomResult } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { DEFAULT_ENVIRONMENT } from "../shared/EnvironmentSettings";
import { useDiverProfile, useMeasurementSystemChange } from "../shared/hooks";
import { parseNumber } from "../shared/parse";
import {
  convertDepthText,
  convertText,
  depthUnitFor,
  lengthConverter,
  speedUnitFor,
  type DepthUnit,
  type SpeedUnit,
} from "../shared/units";

export const STRESS_FACTORS = [
  { value: "2", key: "rockBottom.stressFactorOptions.moderate" },
  { value: "2.5", key: "rockBottom.stressFactorOptions.high" },
  { value: "3", key: "rockBottom.stressFactorOptions.extreme" },
] as const;

export interface RockBottomDraft {
  environment: Environment;
  maxDepth: string;
  depthUnit: DepthUnit;
  tankVolume: string;
  sacRate: string;
  shareAir: boolean;
  stressFactor: string;
  ascentRate: string;
  ascentRateUnit: SpeedUnit;
  safetyStop: boolean;
  stopDepth: string;
  stopDuration: string;
}

export type RockBottomTextField = "maxDepth" | "tankVolume" | "sacRate" | "ascentRate" | "stopDepth" | "stopDuration";

export type RockBottomAction =
  | { type: "environment"; environment: Environment }
  | { type: "text"; field: RockBottomTextField; text: string }
  | { type: "stressFactor"; value: string }
  | { type: "shareAir"; on: boolean }
  | { type: "safetyStop"; on: boolean }
  | { type: "depthUnit"; unit: DepthUnit }
  | { type: "ascentRateUnit"; unit: SpeedUnit }
  | { type: "followSystem"; system: MeasurementSystem }
  | { type: "profileSac"; text: string };

/** The usual safety stop: 5 m for 3 minutes. */
export const SAFETY_STOP_DEPTH_METERS = 5;
export const SAFETY_STOP_MINUTES = 3;

/** The usual safety stop's texts in a depth unit (its depth converted and rounded to a whole number). */
function safetyStopTexts(unit: DepthUnit): { stopDepth: string; stopDuration: string } {
  return {
    stopDepth:
      unit === "meters"
        ? String(SAFETY_STOP_DEPTH_METERS)
        : convertDepthText(String(SAFETY_STOP_DEPTH_METERS), unit, 0),
    stopDuration: String(SAFETY_STOP_MINUTES),
  };
}

export function initialRockBottom(system: MeasurementSystem): RockBottomDraft {
  return {
    environment: DEFAULT_ENVIRONMENT,
    maxDepth: "",
    depthUnit: depthUnitFor(system),
    tankVolume: "",
    sacRate: "",
    shareAir: true,
    stressFactor: "2.5",
    ascentRate: "",
    ascentRateUnit: speedUnitFor(system),
    safetyStop: true,
    ...safetyStopTexts(depthUnitFor(system)),
  };
}

// The depth button moves the maximum depth and the stop depth together; both unit switches round
// the rewritten texts to whole numbers.
function withDepthUnit(state: RockBottomDraft, unit: DepthUnit): RockBottomDraft {
  if (state.depthUnit === unit) return state;
  return {
    ...state,
    depthUnit: unit,
    maxDepth: convertDepthText(state.maxDepth, unit, 0),
    stopDepth: convertDepthText(state.stopDepth, unit, 0),
  };
}

function withSpeedUnit(state: RockBottomDraft, unit: SpeedUnit): RockBottomDraft {
  if (state.ascentRateUnit === unit) return state;
  const to: DepthUnit = unit === "fpm" ? "feet" : "meters";
  return { ...state, ascentRateUnit: unit, ascentRate: convertText(state.ascentRate, lengthConverter(to), 0) };
}

export function rockBottomReducer(state: RockBottomDraft, action: RockBottomAction): RockBottomDraft {
  switch (action.type) {
    case "environment":
      return { ...state, environment: action.environment };
    case "text":
      return { ...state, [action.field]: action.text };
    case "stressFactor":
      return { ...state, stressFactor: action.value };
    case "shareAir":
      return { ...state, shareAir: action.on };
    case "safetyStop": {
      // Switched on, a stop without depth or time takes the usual one, so it counts at once.
      if (!action.on) return { ...state, safetyStop: false };
      const usual = safetyStopTexts(state.depthUnit);
      return {
        ...state,
        safetyStop: true,
        stopDepth: state.stopDepth.trim() === "" ? usual.stopDepth : state.stopDepth,
        stopDuration: state.stopDuration.trim() === "" ? usual.stopDuration : state.stopDuration,
      };
    }
    case "depthUnit":
      return withDepthUnit(state, action.unit);
    case "ascentRateUnit":
      return withSpeedUnit(state, action.unit);
    case "followSystem":
      return withSpeedUnit(withDepthUnit(state, depthUnitFor(action.system)), speedUnitFor(action.system));
    case "profileSac":
      return { ...state, sacRate: action.text };
  }
}

/** The reserve of the texts now shown, or null when they give none. */
export function rockBottomOf(draft: RockBottomDraft): RockBottomResult | null {
  const result = orNoResult(() =>
    calculateRockBottom({
      maxDepth: parseNumber(draft.maxDepth),
      depthUnit: draft.depthUnit,
      tankVolume: parseNumber(draft.tankVolume),
      sacRate: parseNumber(draft.sacRate),
      shareAir: draft.shareAir,
      stressFactor: parseNumber(draft.stressFactor) ?? 2.5,
      ascentRate: parseNumber(draft.ascentRate),
      ascentRateUnit: draft.ascentRateUnit,
      safetyStop: draft.safetyStop,
      stopDepth: parseNumber(draft.stopDepth),
      stopDuration: parseNumber(draft.stopDuration),
      environment: draft.environment,
    }),
  );
  return result?.isValid ? result : null;
}

export function useRockBottom() {
  const { measurementSystem } = useMeasurementPreference();
  const [draft, dispatch] = useReducer(rockBottomReducer, measurementSystem, initialRockBottom);
  useMeasurementSystemChange((system) => dispatch({ type: "followSystem", system }));
  const profile = useDiverProfile();
  useEffect(() => {
    const sac = profile?.sac_rate;
    if (typeof sac === "number" && Number.isFinite(sac) && sac !== 0)
      dispatch({ type: "profileSac", text: String(sac) });
  }, [profile]);
  const result = useMemo(() => rockBottomOf(draft), [draft]);
  return { draft, dispatch, result };
}
