// The rows of the report's plan table, built from the plan's segments.
import type { GasSwitch, PlanSegment, Tank } from "../../engine/engine";

export type ReportPhase =
  | { kind: "descent" }
  | { kind: "bottom" }
  | { kind: "surface" }
  | { kind: "ascentTo"; depth: number }
  | { kind: "stopAt"; depth: number }
  | { kind: "safetyStop" }
  | { kind: "switch"; from: string; to: string }
  | { kind: "gasSwitch" }
  | { kind: "raw"; type: string };

export interface ReportRow {
  phase: ReportPhase;
  /** Metres: a range for descents and ascents, otherwise the start depth alone. */
  fromDepth: number;
  toDepth: number | null;
  /** Minutes to one decimal. */
  duration: number;
  /** Whole minutes. */
  runtime: number;
  gasName: string;
  setpoint: number | null;
  equivalentO2: number | null;
  ppo2: number;
  /** Whole litres. */
  gasUsed: number;
}

function phaseOf(segment: PlanSegment, switches: readonly GasSwitch[]): ReportPhase {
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
      // The printed table matches a switch by time alone.
      const match = switches.find((s) => Math.abs(s.time - segment.startTime) <= 1);
      return match ? { kind: "switch", from: match.fromGasName, to: match.toGasName } : { kind: "gasSwitch" };
    }
    default:
      return { kind: "raw", type: String(segment.type) };
  }
}

export function reportRows(
  segments: readonly PlanSegment[],
  tanks: readonly Tank[],
  switches: readonly GasSwitch[],
): ReportRow[] {
  return segments.map((s) => {
    const setpoint = typeof s.setpoint === "number" ? s.setpoint : null;
    const o2 = tanks.find((t) => t.gas.id === s.gasId)?.gas.o2 ?? 21;
    const ppo2 = setpoint ?? (((Math.max(s.startDepth, s.endDepth) + 10) / 10) * o2) / 100;
    const isRange = s.type === "descent" || s.type === "ascent";
    return {
      phase: phaseOf(s, switches),
      fromDepth: s.startDepth,
      toDepth: isRange ? s.endDepth : null,
      duration: Math.round((s.endTime - s.startTime) * 10) / 10,
      runtime: Math.round(s.endTime),
      gasName: s.gasName,
      setpoint,
      equivalentO2: typeof s.equivalentO2 === "number" ? s.equivalentO2 : null,
      ppo2,
      gasUsed: Math.round(s.gasConsumed ?? 0),
    };
  });
}

/** The print sections a diver may switch off; the first three sections are always printed. */
export const SWITCHABLE_SECTIONS = [
  "decoSchedule",
  "plannedTanks",
  "gasConsumption",
  "safetyMetrics",
  "planSettings",
  "bailoutAnalysis",
  "contingencies",
] as const;
export type SwitchableSection = (typeof SWITCHABLE_SECTIONS)[number];
export const FIXED_SECTIONS = ["diveParameters", "diveProfile", "divePlanTable"] as const;

/**
 * Whether a switchable section is on: every section is on until switched off, except the
 * contingencies (seven more plans), which are off until switched on.
 */
export const sectionOn = (flags: Record<string, boolean>, key: SwitchableSection) =>
  key === "contingencies" ? flags[key] === true : flags[key] !== false;

/** The switchable sections offered for a circuit and bailout setting. */
export function offeredSections(closed: boolean, bailoutEnabled: boolean): SwitchableSection[] {
  return SWITCHABLE_SECTIONS.filter((key) => {
    if (key === "plannedTanks") return !closed;
    if (key === "bailoutAnalysis") return closed && bailoutEnabled;
    return true;
  });
}
