import { useMemo, useReducer } from "react";
import type { MeasurementSystem } from "../../account/client/types";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { estimateNoDecoLimit, feetToMeters, type Environment, type NoDecoLimit } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { DEFAULT_ENVIRONMENT } from "../shared/EnvironmentSettings";
import { useMeasurementSystemChange } from "../shared/hooks";
import { isBlank, parseInteger, parseNumber } from "../shared/parse";
import { convertDepthText, depthUnitFor, otherDepthUnit, type DepthUnit } from "../shared/units";

/** The oxygen range the tool computes with; a typed value outside it is moved into it. */
const O2_MIN = 21;
const O2_MAX = 100;

export interface GfPreset {
  low: number;
  high: number;
  captionKey: string;
}

export const GF_PRESETS: readonly GfPreset[] = [
  { low: 30, high: 70, captionKey: "gradientFactors.veryConservative" },
  { low: 35, high: 75, captionKey: "gradientFactors.conservative" },
  { low: 40, high: 80, captionKey: "gradientFactors.moderateConservative" },
  { low: 45, high: 85, captionKey: "gradientFactors.moderate" },
  { low: 50, high: 90, captionKey: "gradientFactors.lessConservative" },
  { low: 55, high: 95, captionKey: "gradientFactors.aggressive" },
];

export interface GradientFactorsDraft {
  environment: Environment;
  depthText: string;
  depthUnit: DepthUnit;
  o2Text: string;
  gfLow: number;
  gfHigh: number;
}

export type GradientFactorsAction =
  | { type: "environment"; environment: Environment }
  | { type: "depth"; text: string }
  | { type: "switchDepthUnit" }
  | { type: "followSystem"; system: MeasurementSystem }
  | { type: "o2"; text: string }
  | { type: "o2Left" }
  | { type: "gfLow"; value: number }
  | { type: "gfHigh"; value: number }
  | { type: "preset"; low: number; high: number };

export function initialGradientFactors(system: MeasurementSystem): GradientFactorsDraft {
  return {
    environment: DEFAULT_ENVIRONMENT,
    depthText: "",
    depthUnit: depthUnitFor(system),
    o2Text: "",
    gfLow: 45,
    gfHigh: 85,
  };
}

/**
 * The oxygen percentage used for a typed text: its whole number kept to 21..100; null when empty or
 * not a plain number (no result then, and the field shows its error).
 */
export function o2InUse(text: string): number | null {
  if (isBlank(text)) return null;
  const value = parseInteger(text);
  if (value === null) return null;
  if (value < O2_MIN) return O2_MIN;
  return Math.min(O2_MAX, value);
}

function withUnit(state: GradientFactorsDraft, unit: DepthUnit): GradientFactorsDraft {
  if (state.depthUnit === unit) return state;
  return { ...state, depthUnit: unit, depthText: convertDepthText(state.depthText, unit, 1) };
}

export function gradientFactorsReducer(
  state: GradientFactorsDraft,
  action: GradientFactorsAction,
): GradientFactorsDraft {
  switch (action.type) {
    case "environment":
      return { ...state, environment: action.environment };
    case "depth":
      return { ...state, depthText: action.text };
    case "switchDepthUnit":
      return withUnit(state, otherDepthUnit(state.depthUnit));
    case "followSystem":
      return withUnit(state, depthUnitFor(action.system));
    case "o2":
      return { ...state, o2Text: action.text };
    case "o2Left": {
      const used = o2InUse(state.o2Text);
      return used === null ? state : { ...state, o2Text: String(used) };
    }
    // Each factor pushes the other along so that GF Low never exceeds GF High.
    case "gfLow":
      return { ...state, gfLow: action.value, gfHigh: Math.max(state.gfHigh, action.value) };
    case "gfHigh":
      return { ...state, gfHigh: action.value, gfLow: Math.min(state.gfLow, action.value) };
    case "preset":
      return { ...state, gfLow: action.low, gfHigh: action.high };
  }
}

/** The estimated limit of the texts now shown, or null when there is none to show. */
export function noDecoLimitOf(draft: GradientFactorsDraft): NoDecoLimit | null {
  const o2 = o2InUse(draft.o2Text);
  const typed = parseNumber(draft.depthText);
  if (o2 === null || typed === null) return null;
  return orNoResult(() => {
    const depth = draft.depthUnit === "feet" ? feetToMeters(typed) : typed;
    return estimateNoDecoLimit(depth, draft.gfHigh, o2, draft.environment);
  });
}

export function useGradientFactors() {
  const { measurementSystem } = useMeasurementPreference();
  const [draft, dispatch] = useReducer(gradientFactorsReducer, measurementSystem, initialGradientFactors);
  useMeasurementSystemChange((system) => dispatch({ type: "followSystem", system }));
  const limit = useMemo(() => noDecoLimitOf(draft), [draft]);
  return { draft, dispatch, limit };
}
