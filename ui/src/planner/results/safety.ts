// Warning and danger states of the summary's safety tiles. Every comparison is strict: a value
// exactly at a limit is still within it.
import type { Level } from "./format";

function level(value: number, warningAbove: number, dangerAbove: number): Level {
  if (value > dangerAbove) return "danger";
  if (value > warningAbove) return "warning";
  return "ok";
}

/** A limit plus the margin after which exceeding it is dangerous, on the 0.01 bar grid of the limits. */
function withMargin(limit: number, margin: number): number {
  return Math.round((limit + margin) * 100) / 100;
}

/** Open-circuit ppO₂: against the active limit at the bottom and the deco limit in decompression. */
export function ppo2TileLevel(bottom: number, deco: number, activeLimit: number, decoLimit: number): Level {
  if (bottom > withMargin(activeLimit, 0.2) || deco > withMargin(decoLimit, 0.2)) return "danger";
  if (bottom > activeLimit || deco > decoLimit) return "warning";
  return "ok";
}

export const cnsTileLevel = (cnsPercent: number) => level(cnsPercent, 80, 100);
export const otuTileLevel = (otu: number) => level(otu, 240, 300);
/** END in metres, whatever the display unit. */
export const endTileLevel = (endMeters: number) => level(endMeters, 30, 40);
export const densityTileLevel = (gramsPerLitre: number) => level(gramsPerLitre, 5.2, 6.2);
