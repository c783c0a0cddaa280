// Rows of the runtime table, built from a plan's segments. The ppO₂ shown here is the table's own
// quick figure (a fixed 10 m per bar, independent of water and altitude), as divers read it off a
// slate; the plan's limits themselves are checked by the engine.
import type { GasSwitch, PlanSegment, Tank } from "../../engine/types";
import { shownPpo2 } from "./format";

export type PhaseText =
  | { kind: "descent" }
  | { kind: "bottom" }
  | { kind: "surface" }
  | { kind: "ascentTo"; depth: number }
  | { kind: "stopAt"; depth: number }
  | { kind: "safetyStop" }
  | { kind: "switch"; from: string; to: string }
  | { kind: "gasSwitch" }
  | { kind: "none" };

export interface ScheduleRow {
  type: string;
  phase: PhaseText;
  /** Depths in metres: a range for descents and ascents, otherwise the start depth alone. */
  fromDepth: number;
  toDepth: number | null;
  /** Minutes, rounded to 0.1. */
  duration: number;
  /** Whole minutes. */
  runtime: number;
  gasName: string;
  setpoint: number | null;
  equivalentO2: number | null;
  o2Percent: number;
  /** Rounded to two decimals. */
  ppo2: number;
  /** Whole litres. */
  gasUsed: number;
}

export interface ScheduleTotals {
  decoTime: number;
  runtime: number;
  gasUsed: number;
  descent: number;
  bottom: number;
}

const tenth = (value: number) => Math.round(value * 10) / 10;

function phaseText(segment: PlanSegment, switches: readonly GasSwitch[]): PhaseText {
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
    case "gas_switch": {
      const match = switches.find(
        (s) => Math.abs(s.time - segment.startTime) <= 1 && Math.abs(s.depth - segment.startDepth) <= 1,
      );
      return match ? { kind: "switch", from: match.fromGasName, to: match.toGasName } : { kind: "gasSwitch" };
    }
    default:
      return { kind: "none" };
  }
}

/** Whether the rows come from a rebreather loop (any segment carries a setpoint). */
export function isSetpointMode(segments: readonly PlanSegment[]): boolean {
  return segments.some((s) => s.setpoint !== undefined && s.setpoint !== null);
}

export function scheduleRows(
  segments: readonly PlanSegment[],
  tanks: readonly Tank[],
  switches: readonly GasSwitch[],
): ScheduleRow[] {
  return segments.map((segment) => {
    const setpoint = segment.setpoint ?? null;
    const o2Percent =
      setpoint !== null
        ? (segment.equivalentO2 ?? 21)
        : (tanks.find((tank) => tank.gas.id === segment.gasId)?.gas.o2 ?? 21);
    const depth = segment.type === "descent" ? segment.endDepth : segment.startDepth;
    const ppo2 = setpoint !== null ? setpoint : (((depth + 10) / 10) * o2Percent) / 100;
    const isRange = segment.type === "descent" || segment.type === "ascent";
    return {
      type: segment.type,
      phase: phaseText(segment, switches),
      fromDepth: segment.startDepth,
      toDepth: isRange ? segment.endDepth : null,
      duration: tenth(segment.endTime - segment.startTime),
      runtime: Math.round(segment.endTime),
      gasName: segment.gasName,
      setpoint,
      equivalentO2: segment.equivalentO2 ?? null,
      o2Percent,
      ppo2: shownPpo2(ppo2),
      gasUsed: Math.round(segment.gasConsumed ?? 0),
    };
  });
}

export function scheduleTotals(rows: readonly ScheduleRow[]): ScheduleTotals {
  const sum = (type: string) => rows.filter((r) => r.type === type).reduce((total, r) => total + r.duration, 0);
  return {
    decoTime: Math.round(sum("deco_stop")),
    runtime: rows.length > 0 ? rows[rows.length - 1].runtime : 0,
    gasUsed: rows.reduce((total, r) => total + r.gasUsed, 0),
    descent: tenth(sum("descent")),
    bottom: tenth(sum("bottom")),
  };
}
