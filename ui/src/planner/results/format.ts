// Display rules of the result panels and the profile chart that the planner's shared display
// helpers (../display.ts) do not cover: warning levels of shown figures, gas and phase colours,
// percentages of a whole. Every figure itself comes from the engine.
import { engineFixed } from "../display";
import type { PlanPhase } from "../../engine/types";

export type Level = "ok" | "warning" | "danger";

/** A value rounded to two decimals as shown, read back as a number (for comparisons on the shown value). */
export function shownPpo2(ppo2: number): number {
  return Number(engineFixed(ppo2, 2));
}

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

/** The colour of a gas pill in the runtime table, chosen by the gas name (letter case ignored). */
export function gasPillColor(gasName: string): string {
  const name = gasName.toLowerCase();
  if (name === "air") return "#3b82f6";
  if (name === "oxygen") return "#ef4444";
  if (name.startsWith("ean")) {
    const o2 = parseFloat(name.slice(3));
    if (o2 >= 80) return "#f97316";
    if (o2 >= 50) return "#eab308";
    return "#22c55e";
  }
  if (name.startsWith("tx")) return "#8b5cf6";
  return "#6366f1";
}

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

/** part ÷ whole × 100; 0 when there is no whole to measure against. */
export function percentOf(part: number, whole: number): number {
  if (!(whole > 0) || !Number.isFinite(part)) return 0;
  return (part / whole) * 100;
}

/** A percentage held inside 0–100, for bar widths. */
export function clampPercent(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.min(100, Math.max(0, value));
}
