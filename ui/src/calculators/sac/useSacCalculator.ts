import { useMemo, useReducer } from "react";
import type { MeasurementSystem } from "../../account/client/types";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { calculateSac, type Environment, type SacResult } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { DEFAULT_ENVIRONMENT } from "../shared/EnvironmentSettings";
import { useMeasurementSystemChange } from "../shared/hooks";
import { parseNumber } from "../shared/parse";
import {
  convertDepthText,
  convertPressureText,
  convertText,
  depthUnitFor,
  pressureUnitFor,
  volumeConverter,
  volumeUnitFor,
  type DepthUnit,
  type PressureUnit,
  type VolumeUnit,
} from "../shared/units";

export interface SacDraft {
  environment: Environment;
  volume: string;
  volumeUnit: VolumeUnit;
  depth: string;
  depthUnit: DepthUnit;
  startPressure: string;
  endPressure: string;
  pressureUnit: PressureUnit;
  time: string;
}

export type SacTextField = "volume" | "depth" | "startPressure" | "endPressure" | "time";

export type SacAction =
  | { type: "environment"; environment: Environment }
  | { type: "text"; field: SacTextField; text: string }
  | { type: "volumeUnit"; unit: VolumeUnit }
  | { type: "depthUnit"; unit: DepthUnit }
  | { type: "pressureUnit"; unit: PressureUnit }
  | { type: "followSystem"; system: MeasurementSystem };

export function initialSac(system: MeasurementSystem): SacDraft {
  return {
    environment: DEFAULT_ENVIRONMENT,
    volume: "",
    volumeUnit: volumeUnitFor(system),
    depth: "",
    depthUnit: depthUnitFor(system),
    startPressure: "",
    endPressure: "",
    pressureUnit: pressureUnitFor(system),
    time: "",
  };
}

// Unit switches rewrite what was typed: volume and depth with one decimal, both pressures together
// as whole numbers.
function withVolumeUnit(state: SacDraft, unit: VolumeUnit): SacDraft {
  if (state.volumeUnit === unit) return state;
  return { ...state, volumeUnit: unit, volume: convertText(state.volume, volumeConverter(unit), 1) };
}

function withDepthUnit(state: SacDraft, unit: DepthUnit): SacDraft {
  if (state.depthUnit === unit) return state;
  return { ...state, depthUnit: unit, depth: convertDepthText(state.depth, unit, 1) };
}

function withPressureUnit(state: SacDraft, unit: PressureUnit): SacDraft {
  if (state.pressureUnit === unit) return state;
  return {
    ...state,
    pressureUnit: unit,
    startPressure: convertPressureText(state.startPressure, unit, 0),
    endPressure: convertPressureText(state.endPressure, unit, 0),
  };
}

export function sacReducer(state: SacDraft, action: SacAction): SacDraft {
  switch (action.type) {
    case "environment":
      return { ...state, environment: action.environment };
    case "text":
      return { ...state, [action.field]: action.text };
    case "volumeUnit":
      return withVolumeUnit(state, action.unit);
    case "depthUnit":
      return withDepthUnit(state, action.unit);
    case "pressureUnit":
      return withPressureUnit(state, action.unit);
    case "followSystem":
      return withPressureUnit(
        withDepthUnit(withVolumeUnit(state, volumeUnitFor(action.system)), depthUnitFor(action.system)),
        pressureUnitFor(action.system),
      );
  }
}

/** The rate of the texts now shown, or null when they give none. */
export function sacResultOf(draft: SacDraft): SacResult | null {
  const result = orNoResult(() =>
    calculateSac({
      tankVolume: parseNumber(draft.volume),
      volumeUnit: draft.volumeUnit,
      startPressure: parseNumber(draft.startPressure),
      endPressure: parseNumber(draft.endPressure),
      pressureUnit: draft.pressureUnit,
      averageDepth: parseNumber(draft.depth),
      depthUnit: draft.depthUnit,
      diveTime: parseNumber(draft.time),
      environment: draft.environment,
    }),
  );
  return result?.isValid ? result : null;
}

export function useSacCalculator() {
  const { measurementSystem } = useMeasurementPreference();
  const [draft, dispatch] = useReducer(sacReducer, measurementSystem, initialSac);
  useMeasurementSystemChange((system) => dispatch({ type: "followSystem", system }));
  const result = useMemo(() => sacResultOf(draft), [draft]);
  return { draft, dispatch, result };
}
