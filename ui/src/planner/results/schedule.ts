// Rows of a plan's schedule, built from its segments: the one row builder of the runtime table on
// screen, the printed report and the shared view. Every figure of a row is the engine's: the gas
// switched to is named by the switch segment itself, the ppO₂ is the segment's own (the highest the
// diver breathes during it, the loop's real value on a rebreather).
import type { DivePlanResult, PlanSegment } from "../../engine/types";

export type PhaseText =
  | { kind: "descent" }
  | { kind: "bottom" }
  | { kind: "surface" }
  | { kind: "ascentTo"; depth: number }
  | { kind: "stopAt"; depth: number }
  | { kind: "safetyStop" }
  | { kind: "switch"; from: string; to: string }
  | { kind: "gasSwitch" }
  | { kind: "raw"; type: string };

export interface ScheduleRow {
  type: string;
  phase: PhaseText;
  /** Depths in metres: a range for descents and ascents, otherwise the start depth alone. */
  fromDepth: number;
  toDepth: number | null;
  /** Minutes, rounded to 0.1. */
  duration: number;
  /** Run time at the end of the row, whole minutes. */
  runtime: number;
  gasName: string;
  setpoint: number | null;
  equivalentO2: number | null;
  /** Bar, the segment's highest ppO₂ as the engine gives it. */
  ppo2: number;
  /** Whole litres. */
  gasUsed: number;
}

/** The plan figures a schedule's totals show, all from the engine. */
export type ScheduleFigures = Pick<
  DivePlanResult,
  "segments" | "totalRuntime" | "totalDecoTime" | "decoStopTime" | "decoSwitchTime" | "totalGasUsed"
>;

export interface ScheduleTotals {
  /** Minutes at stops alone: the sum the stop rows show. */
  decoStopTime: number;
  runtime: number;
  gasUsed: number;
  descent: number;
  bottom: number;
}

const tenth = (value: number) => Math.round(value * 10) / 10;

function phaseText(segment: PlanSegment): PhaseText {
  switch (segment.type) {
    case "descent":
      return { kind: "descent" };
    case "bottom":
      return { kind: "bottom" };
    case "ascent":
      return segment.endDepth === 0 ? { kind: "surface" } : { kind: "ascentTo", depth: segment.endDepth };
    case "deco_stop":
      return { kind: "stopAt", depth: segment.startDepth };
    case "safety_stop":
      return { kind: "safetyStop" };
    case "gas_switch":
      return segment.toGasName
        ? { kind: "switch", from: segment.gasName, to: segment.toGasName }
        : { kind: "gasSwitch" };
    default:
      return { kind: "raw", type: String(segment.type) };
  }
}

/** Whether the rows come from a rebreather loop (any segment carries a setpoint). */
export function isSetpointMode(segments: readonly PlanSegment[]): boolean {
  return segments.some((s) => s.setpoint !== undefined && s.setpoint !== null);
}

export function scheduleRows(segments: readonly PlanSegment[]): ScheduleRow[] {
  return segments.map((segment) => {
    const isRange = segment.type === "descent" || segment.type === "ascent";
    return {
      type: segment.type,
      phase: phaseText(segment),
      fromDepth: segment.startDepth,
      toDepth: isRange ? segment.endDepth : null,
      duration: tenth(segment.endTime - segment.startTime),
      runtime: Math.round(segment.endTime),
      gasName: segment.gasName,
      setpoint: typeof segment.setpoint === "number" ? segment.setpoint : null,
      equivalentO2: typeof segment.equivalentO2 === "number" ? segment.equivalentO2 : null,
      ppo2: segment.ppo2,
      gasUsed: Math.round(segment.gasConsumed ?? 0),
    };
  });
}

/**
 * The totals under a schedule: the time at stops, the run time and the litres from the engine (the
 * litres are rounded once over the whole plan, not row by row), the descent and bottom minutes as
 * the rows show them.
 */
export function scheduleTotals(plan: ScheduleFigures, rows: readonly ScheduleRow[]): ScheduleTotals {
  const sum = (type: string) => rows.filter((r) => r.type === type).reduce((total, r) => total + r.duration, 0);
  return {
    decoStopTime: plan.decoStopTime,
    runtime: plan.totalRuntime,
    gasUsed: plan.totalGasUsed,
    descent: tenth(sum("descent")),
    bottom: tenth(sum("bottom")),
  };
}

/**
 * A row's phase in words, as the printed report and the shared view write it (`k` reads the
 * report's catalogue texts, `depth` writes a depth in the shown unit).
 */
export function phaseWords(
  p: PhaseText,
  k: (key: string, values?: Record<string, unknown>) => string,
  depth: (metres: number) => string,
): string {
  switch (p.kind) {
    case "descent":
      return k("phaseDescent");
    case "bottom":
      return k("phaseBottom");
    case "surface":
      return k("phaseSurface");
    case "ascentTo":
      return k("phaseAscentTo", { depth: depth(p.depth) });
    case "stopAt":
      return k("phaseStopAt", { depth: depth(p.depth) });
    case "safetyStop":
      return k("phaseSafetyStop");
    case "switch":
      return `${p.from} → ${p.to}`;
    case "gasSwitch":
      return k("phaseGasSwitch");
    case "raw":
      return p.type;
  }
}
