// Display rules of the result panels that the planner's shared display helpers (../display.ts) do
// not cover: gas colours, percentages of a whole; warning levels and phase colours are the chart's
// (../../chart/levels.ts), shared with every screen that draws a dive. Every figure comes from the engine.
import { engineFixed } from "../display";

export {
  LEVEL_TEXT,
  OTHER_PHASE_COLOR,
  PHASE_COLORS,
  phaseColor,
  phaseNameKey,
  ppo2Level,
  type Level,
} from "../../chart/levels";

/** A value rounded to two decimals as shown, read back as a number (for comparisons on the shown value). */
export function shownPpo2(ppo2: number): number {
  return Number(engineFixed(ppo2, 2));
}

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
