// Colour levels of shown figures and the colours and names of a dive's phases, shared by the
// planner's panels and the profile chart.
import type { PlanPhase } from "../engine/types";

export type Level = "ok" | "warning" | "danger";

/** The colour level of a shown ppO₂: danger above 1.6 bar, warning above 1.4 bar. */
export function ppo2Level(ppo2: number): Level {
  if (ppo2 > 1.6) return "danger";
  if (ppo2 > 1.4) return "warning";
  return "ok";
}

/** Text colour classes of a level, readable in both themes. */
export const LEVEL_TEXT: Record<Level, string> = {
  ok: "",
  warning: "text-amber-600 dark:text-amber-400",
  danger: "text-red-600 dark:text-red-400 font-semibold",
};

/** Colour of each phase, used by the chart's read-out dot and the runtime table's phase icon. */
export const PHASE_COLORS: Record<string, string> = {
  descent: "#1d4ed8",
  bottom: "#059669",
  ascent: "#7c3aed",
  deco_stop: "#ea580c",
  safety_stop: "#eab308",
  gas_switch: "#0891b2",
};
export const OTHER_PHASE_COLOR = "#64748b";

export function phaseColor(type: string): string {
  return PHASE_COLORS[type] ?? OTHER_PHASE_COLOR;
}

/** The catalogue key of a phase name, or null for a type without one (shown raw). */
export function phaseNameKey(type: string): string | null {
  return type in PHASE_COLORS ? `planChart.phase.${type as PlanPhase}` : null;
}
