import { useMemo, useReducer } from "react";
import { settingsFromProfile } from "../../account/diverProfileFields";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import {
  analyzeSuccessiveDives,
  createGasMix,
  feetToMeters,
  formatDisplayFixed,
  formatDisplayTrimmed,
  metersToFeet,
  type Environment,
  type GasMix,
  type PlannerSettings,
  type SuccessiveDivesAnalysis,
} from "../../engine/engine";
import { DEFAULT_PLANNER_SETTINGS } from "../../engine/generated/plannerSettings";
import { orNoResult } from "../shared/engineCall";
import { DEFAULT_ENVIRONMENT } from "../shared/EnvironmentSettings";
import { useDiverProfile, useMeasurementSystemChange } from "../shared/hooks";
import { isInvalidDecimalText } from "../../shell/components/decimalText";
import { isBlank, parseInteger, parseNumber } from "../shared/parse";
import { depthUnitFor, type DepthUnit } from "../shared/units";

const AIR_O2 = 21;
const MAX_INTERVAL_HOURS = 24;
const MAX_INTERVAL_MINUTES = 59;

export interface DiveDraft {
  id: string;
  depthText: string;
  /** Metres; null when empty. */
  depth: number | null;
  durationText: string;
  /** Minutes; null when empty. */
  duration: number | null;
  o2Text: string;
  gas: GasMix;
}

export interface IntervalDraft {
  id: string;
  hoursText: string;
  minutesText: string;
}

export interface SuccessiveDivesDraft {
  environment: Environment;
  depthUnit: DepthUnit;
  dives: DiveDraft[];
  /** Interval k lies between dive k and dive k + 1. */
  intervals: IntervalDraft[];
}

export type SuccessiveDivesAction =
  | { type: "environment"; environment: Environment }
  | { type: "depth"; index: number; text: string }
  | { type: "duration"; index: number; text: string }
  | { type: "o2"; index: number; text: string }
  | { type: "o2Left"; index: number; activePpo2: number }
  | { type: "intervalHours"; index: number; text: string }
  | { type: "intervalMinutes"; index: number; text: string }
  | { type: "intervalLeft"; index: number }
  | { type: "addDive" }
  | { type: "removeDive"; index: number }
  | { type: "depthUnit"; unit: DepthUnit };

export function newId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function airGas(): GasMix {
  return createGasMix(AIR_O2, 0, true, false, DEFAULT_PLANNER_SETTINGS.activePpo2);
}

function emptyDive(gas: GasMix): DiveDraft {
  return { id: newId(), depthText: "", depth: null, durationText: "", duration: null, o2Text: String(gas.o2), gas };
}

const emptyInterval = (): IntervalDraft => ({ id: newId(), hoursText: "", minutesText: "" });

export function initialSuccessiveDives(depthUnit: DepthUnit): SuccessiveDivesDraft {
  return {
    environment: DEFAULT_ENVIRONMENT,
    depthUnit,
    dives: [emptyDive(airGas()), emptyDive(airGas())],
    intervals: [emptyInterval()],
  };
}

/** A depth in metres as the display unit shows it: whole feet, or metres to 0.1 without trailing zeros. */
export function depthText(meters: number, unit: DepthUnit): string {
  return (
    orNoResult(() =>
      unit === "feet" ? formatDisplayFixed(metersToFeet(meters), 0) : formatDisplayTrimmed(meters, 1),
    ) ?? ""
  );
}

const clampWhole = (text: string, max: number) => Math.min(max, Math.max(0, parseInteger(text) ?? 0));

/** An interval's minutes: hours × 60 + minutes; null for 0 h 0 min. */
export function intervalMinutes(interval: IntervalDraft): number | null {
  const total =
    clampWhole(interval.hoursText, MAX_INTERVAL_HOURS) * 60 + clampWhole(interval.minutesText, MAX_INTERVAL_MINUTES);
  return total > 0 ? total : null;
}

/** The oxygen a left O₂ field stands for: 21 when empty, else its whole number kept to 21..100. */
export function o2FromText(text: string): number {
  const value = parseInteger(text);
  if (value === null) return AIR_O2;
  return Math.min(100, Math.max(AIR_O2, value));
}

function updateDive(state: SuccessiveDivesDraft, index: number, change: (dive: DiveDraft) => DiveDraft) {
  return { ...state, dives: state.dives.map((dive, i) => (i === index ? change(dive) : dive)) };
}

function updateInterval(state: SuccessiveDivesDraft, index: number, change: (i: IntervalDraft) => IntervalDraft) {
  return { ...state, intervals: state.intervals.map((entry, i) => (i === index ? change(entry) : entry)) };
}

export function successiveDivesReducer(
  state: SuccessiveDivesDraft,
  action: SuccessiveDivesAction,
): SuccessiveDivesDraft {
  switch (action.type) {
    case "environment":
      return { ...state, environment: action.environment };
    case "depth":
      return updateDive(state, action.index, (dive) => {
        if (isBlank(action.text)) return { ...dive, depthText: action.text, depth: null };
        const value = parseNumber(action.text);
        // Anything but a depth of 0 or more is no depth (nothing is computed from an earlier one).
        if (value === null || value < 0) return { ...dive, depthText: action.text, depth: null };
        const meters = state.depthUnit === "feet" ? orNoResult(() => feetToMeters(value)) : value;
        return { ...dive, depthText: action.text, depth: meters ?? null };
      });
    case "duration":
      return updateDive(state, action.index, (dive) => {
        if (isBlank(action.text)) return { ...dive, durationText: action.text, duration: null };
        const value = parseNumber(action.text);
        if (value === null || value < 0 || !Number.isInteger(value))
          return { ...dive, durationText: action.text, duration: null };
        return { ...dive, durationText: action.text, duration: value };
      });
    case "o2":
      return updateDive(state, action.index, (dive) => ({ ...dive, o2Text: action.text }));
    case "o2Left":
      return updateDive(state, action.index, (dive) => {
        // Text that is not a number stays as typed, with its error, until corrected.
        if (isInvalidDecimalText(dive.o2Text, { allowNegative: true })) return dive;
        const o2 = o2FromText(dive.o2Text);
        const gas = orNoResult(() => createGasMix(o2, 0, true, false, action.activePpo2)) ?? dive.gas;
        return { ...dive, o2Text: String(o2), gas };
      });
    case "intervalHours":
      return updateInterval(state, action.index, (entry) => ({ ...entry, hoursText: action.text }));
    case "intervalMinutes":
      return updateInterval(state, action.index, (entry) => ({ ...entry, minutesText: action.text }));
    case "intervalLeft":
      return updateInterval(state, action.index, (entry) => ({
        ...entry,
        hoursText: isBlank(entry.hoursText) ? "" : String(clampWhole(entry.hoursText, MAX_INTERVAL_HOURS)),
        minutesText: isBlank(entry.minutesText) ? "" : String(clampWhole(entry.minutesText, MAX_INTERVAL_MINUTES)),
      }));
    case "addDive": {
      const last = state.dives[state.dives.length - 1];
      return {
        ...state,
        dives: [...state.dives, emptyDive(last.gas)],
        intervals: [...state.intervals, emptyInterval()],
      };
    }
    case "removeDive": {
      if (state.dives.length <= 2) return state;
      const intervalIndex = Math.max(0, action.index - 1);
      return {
        ...state,
        dives: state.dives.filter((_, i) => i !== action.index),
        intervals: state.intervals.filter((_, i) => i !== intervalIndex),
      };
    }
    case "depthUnit":
      if (action.unit === state.depthUnit) return state;
      return {
        ...state,
        depthUnit: action.unit,
        dives: state.dives.map((dive) => ({
          ...dive,
          depthText: dive.depth === null ? dive.depthText : depthText(dive.depth, action.unit),
        })),
      };
  }
}

/** The analysis of the day, once the first dive has a depth and a time; null before that. */
/** Whether any field of the day holds text that is not a plain number (nothing is analysed then). */
function hasInvalidText(draft: SuccessiveDivesDraft): boolean {
  const texts = [
    ...draft.dives.flatMap((d) => [d.depthText, d.durationText, d.o2Text]),
    ...draft.intervals.flatMap((i) => [i.hoursText, i.minutesText]),
  ];
  return texts.some((text) => isInvalidDecimalText(text, { allowNegative: true }));
}

export function analysisOf(draft: SuccessiveDivesDraft, settings: PlannerSettings): SuccessiveDivesAnalysis | null {
  const first = draft.dives[0];
  if (!first || !first.depth || !first.duration || hasInvalidText(draft)) return null;
  return orNoResult(() =>
    analyzeSuccessiveDives(
      draft.dives.map(({ id, depth, duration, gas }) => ({ id, depth, duration, gas })),
      draft.intervals.map((entry) => ({ id: entry.id, minutes: intervalMinutes(entry) })),
      settings,
      draft.environment,
    ),
  );
}

export interface Recommendations {
  /** By dive index: the recommended depth (metres) and time (minutes), where suggested. */
  dives: {
    depth?: { raw: number | null; value: number | null };
    time?: { raw: number | null; value: number | null };
  }[];
  /** By interval index: the recommended interval (minutes), where suggested. */
  intervals: ({ raw: number; value: number } | undefined)[];
}

/** Which field each suggestion of an analysis belongs to. */
export function recommendationsOf(analysis: SuccessiveDivesAnalysis | null, diveCount: number): Recommendations {
  const out: Recommendations = { dives: Array.from({ length: diveCount }, () => ({})), intervals: [] };
  for (const s of analysis?.suggestions ?? []) {
    const entry = { raw: s.rawValue, value: s.suggestedValue };
    if (s.type === "interval") {
      if (s.rawValue !== null && s.suggestedValue !== null)
        out.intervals[s.index] = { raw: s.rawValue, value: s.suggestedValue };
    } else if (out.dives[s.index]) {
      out.dives[s.index][s.type] = entry;
    }
  }
  return out;
}

/** The planning settings of the day: the diver profile's once loaded, otherwise the defaults. */
function useDaySettings(): PlannerSettings {
  const { measurementSystem } = useMeasurementPreference();
  const profile = useDiverProfile();
  return useMemo(() => {
    return profile
      ? settingsFromProfile(profile, measurementSystem, DEFAULT_PLANNER_SETTINGS)
      : { ...DEFAULT_PLANNER_SETTINGS, useImperial: measurementSystem === "imperial" };
  }, [profile, measurementSystem]);
}

export function useSuccessiveDives() {
  const { measurementSystem } = useMeasurementPreference();
  const [draft, dispatch] = useReducer(successiveDivesReducer, depthUnitFor(measurementSystem), initialSuccessiveDives);
  useMeasurementSystemChange((system) => dispatch({ type: "depthUnit", unit: depthUnitFor(system) }));
  const settings = useDaySettings();
  const analysis = useMemo(() => analysisOf(draft, settings), [draft, settings]);
  const recommendations = useMemo(
    () => recommendationsOf(analysis, draft.dives.length),
    [analysis, draft.dives.length],
  );
  return { draft, dispatch, settings, analysis, recommendations };
}
