import { useEffect, useMemo, useReducer } from "react";
import type { MeasurementSystem } from "../../account/client/types";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import {
  calculateBestMix,
  calculateEad,
  calculateEnd,
  calculateMod,
  type BestMixResult,
  type DepthFigure,
  type Environment,
} from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { DEFAULT_ENVIRONMENT } from "../shared/EnvironmentSettings";
import { useDiverProfile, useMeasurementSystemChange } from "../shared/hooks";
import { parseNumber } from "../shared/parse";
import { convertDepthText, depthUnitFor, otherDepthUnit, type DepthUnit } from "../shared/units";

/** ppO₂ limits outside which a field turns red (the result is still shown). */
export const PPO2_SAFE_MAX = 1.6;
export const PPO2_HYPOXIC_MIN = 0.21;
const DEFAULT_PPO2 = "1.4";

export type DepthPanel = "bestMix" | "ead" | "end";

export interface DepthEntry {
  text: string;
  unit: DepthUnit;
}

export interface GasCalculatorDraft {
  environment: Environment;
  modO2: string;
  modPpo2: string;
  bestMixPpo2: string;
  eadO2: string;
  endO2: string;
  endHe: string;
  endTrimix: boolean;
  endOxygenNarcotic: boolean;
  depths: Record<DepthPanel, DepthEntry>;
}

export type GasCalculatorAction =
  | { type: "environment"; environment: Environment }
  | { type: "text"; field: "modO2" | "modPpo2" | "bestMixPpo2" | "eadO2" | "endO2" | "endHe"; text: string }
  | { type: "depth"; panel: DepthPanel; text: string }
  | { type: "switchDepthUnit"; panel: DepthPanel }
  | { type: "followSystem"; system: MeasurementSystem }
  | { type: "profilePpo2"; text: string }
  | { type: "trimix"; on: boolean }
  | { type: "oxygenNarcotic"; on: boolean };

export function initialGasCalculator(system: MeasurementSystem): GasCalculatorDraft {
  const depth = (): DepthEntry => ({ text: "", unit: depthUnitFor(system) });
  return {
    environment: DEFAULT_ENVIRONMENT,
    modO2: "",
    modPpo2: DEFAULT_PPO2,
    bestMixPpo2: DEFAULT_PPO2,
    eadO2: "",
    endO2: "",
    endHe: "",
    endTrimix: false,
    endOxygenNarcotic: true,
    depths: { bestMix: depth(), ead: depth(), end: depth() },
  };
}

/** A depth field moved to `unit`, its number (if any) rewritten with one decimal. */
function withDepthUnit(entry: DepthEntry, unit: DepthUnit): DepthEntry {
  if (entry.unit === unit) return entry;
  return { unit, text: convertDepthText(entry.text, unit, 1) };
}

export function gasCalculatorReducer(state: GasCalculatorDraft, action: GasCalculatorAction): GasCalculatorDraft {
  switch (action.type) {
    case "environment":
      return { ...state, environment: action.environment };
    case "text":
      return { ...state, [action.field]: action.text };
    case "depth":
      return {
        ...state,
        depths: { ...state.depths, [action.panel]: { ...state.depths[action.panel], text: action.text } },
      };
    case "switchDepthUnit": {
      const entry = state.depths[action.panel];
      return {
        ...state,
        depths: { ...state.depths, [action.panel]: withDepthUnit(entry, otherDepthUnit(entry.unit)) },
      };
    }
    case "followSystem": {
      const unit = depthUnitFor(action.system);
      return {
        ...state,
        depths: {
          bestMix: withDepthUnit(state.depths.bestMix, unit),
          ead: withDepthUnit(state.depths.ead, unit),
          end: withDepthUnit(state.depths.end, unit),
        },
      };
    }
    case "profilePpo2":
      return { ...state, modPpo2: action.text, bestMixPpo2: action.text };
    case "trimix":
      // Leaving trimix mode forgets the helium.
      return { ...state, endTrimix: action.on, endHe: action.on ? state.endHe : "" };
    case "oxygenNarcotic":
      return { ...state, endOxygenNarcotic: action.on };
  }
}

export type Ppo2Warning = "tooHigh" | "tooLow" | null;

/** Whether a typed ppO₂ is above the safe limit or hypoxic. */
export function ppo2Warning(text: string): Ppo2Warning {
  const value = parseNumber(text);
  if (value === null) return null;
  if (value > PPO2_SAFE_MAX) return "tooHigh";
  if (value < PPO2_HYPOXIC_MIN) return "tooLow";
  return null;
}

export interface GasCalculatorResults {
  mod: DepthFigure | null;
  bestMix: BestMixResult | null;
  ead: DepthFigure | null;
  end: DepthFigure | null;
}

const valid = <T extends { isValid: boolean }>(result: T | null): T | null => (result?.isValid ? result : null);

/** The four results of the texts now shown; null where the inputs give no result. */
export function gasCalculatorResults(draft: GasCalculatorDraft): GasCalculatorResults {
  const env = draft.environment;
  const { bestMix, ead, end } = draft.depths;
  return {
    mod: valid(orNoResult(() => calculateMod(parseNumber(draft.modO2), parseNumber(draft.modPpo2), env))),
    bestMix: valid(
      orNoResult(() => calculateBestMix(parseNumber(bestMix.text), bestMix.unit, parseNumber(draft.bestMixPpo2), env)),
    ),
    ead: valid(orNoResult(() => calculateEad(parseNumber(ead.text), ead.unit, parseNumber(draft.eadO2), env))),
    end: valid(
      orNoResult(() =>
        calculateEnd(
          parseNumber(end.text),
          end.unit,
          parseNumber(draft.endO2),
          draft.endTrimix ? parseNumber(draft.endHe) : 0,
          draft.endOxygenNarcotic,
          env,
        ),
      ),
    ),
  };
}

/** The gas calculator's state: the typed texts, the profile's oxygen limit and the shown results. */
export function useGasCalculator() {
  const { measurementSystem } = useMeasurementPreference();
  const [draft, dispatch] = useReducer(gasCalculatorReducer, measurementSystem, initialGasCalculator);
  useMeasurementSystemChange((system) => dispatch({ type: "followSystem", system }));
  const profile = useDiverProfile();
  useEffect(() => {
    const ppo2 = profile?.active_ppo2;
    if (typeof ppo2 === "number" && Number.isFinite(ppo2)) dispatch({ type: "profilePpo2", text: String(ppo2) });
  }, [profile]);
  const results = useMemo(() => gasCalculatorResults(draft), [draft]);
  return { draft, dispatch, results };
}
