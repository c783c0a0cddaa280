// Warning and danger states of the summary's safety tiles. The engine judges the plan, every
// threshold included; a tile takes the worst level among the verdict's reasons about its figure,
// so no tile is ever worse (or calmer) than the verdict itself.
import type { Level } from "./format";
import type { PlanVerdict } from "./verdict";

export type SafetyTile = "ppo2" | "cns" | "otu" | "end" | "density";

/** The verdict reason codes each tile answers to. */
export const TILE_CODES: Record<SafetyTile, readonly string[]> = {
  ppo2: [
    "PPO2_ABOVE_LIMIT",
    "PPO2_EXCEEDED",
    "UNSAFE_BOTTOM_GAS",
    "DECO_GAS_PPO2_EXCEEDED",
    "DILUENT_HYPEROXIC",
    "DILUENT_PPO2_EXCEEDED",
  ],
  cns: ["CNS_EXCEEDED", "CNS_HIGH", "CNS_WARNING", "CNS_TOTAL_EXCEEDED", "CNS_TOTAL_HIGH"],
  otu: ["OTU_EXCEEDED", "OTU_HIGH"],
  end: ["END_HIGH"],
  density: ["GAS_DENSITY_HIGH"],
};

export function tileLevel(verdict: PlanVerdict, tile: SafetyTile): Level {
  const codes = TILE_CODES[tile];
  let level: Level = "ok";
  for (const reason of verdict.reasons) {
    if (!codes.includes(reason.code)) continue;
    if (reason.level === "danger") return "danger";
    level = "warning";
  }
  return level;
}
