// How the emergency panel lays out the engine's analysis: the order of its tank rows and the parts
// of each row's bar. The overall state, the turn pressure and the times are the engine's.
import type { EmergencyTankStatus, Tank } from "../../engine/types";
import { percentOf } from "./format";

export type AnalysisState = "adequate" | "marginal" | "insufficient";

export const COMBINED_BOTTOM_ID = "bottom-gas-combined";

/** Statuses with any use, in the order of the plan's tanks; the combined bottom entry first. */
export function emergencyTankRows(statuses: readonly EmergencyTankStatus[], tanks: readonly Tank[]) {
  const position = (status: EmergencyTankStatus) => {
    if (status.tankId === COMBINED_BOTTOM_ID) return -1;
    const at = tanks.findIndex((tank) => tank.id === status.tankId);
    return at < 0 ? tanks.length : at;
  };
  return statuses
    .filter((s) => s.normalUsage > 0 || s.emergencyUsage > 0)
    .map((s, i) => ({ s, i }))
    .sort((a, b) => position(a.s) - position(b.s) || a.i - b.i)
    .map(({ s }) => s);
}

export interface EmergencyBar {
  normal: number;
  emergencyStart: number;
  emergency: number;
  remainingStart: number;
  remaining: number;
}

/** Widths and starts, in percent of the tank, of the normal, emergency and remaining parts. */
export function emergencyBar(status: EmergencyTankStatus): EmergencyBar {
  const normal = Math.min(percentOf(status.normalUsage, status.available), 100);
  const emergencyPct = percentOf(status.emergencyUsage, status.available);
  const emergency = Math.max(0, Math.min(emergencyPct, 100 - normal));
  const remaining = Math.max(0, percentOf(status.remaining, status.available));
  return {
    normal,
    emergencyStart: normal,
    emergency,
    remainingStart: Math.min(normal + emergencyPct, 100),
    remaining,
  };
}

/** The lowest fill pressure among the bottom tanks (bar), named when a turn pressure cannot be reached. */
export function bottomFillPressure(tanks: readonly Tank[]): number {
  const bottom = tanks.filter((tank) => tank.gas.isBottomGas);
  return bottom.length > 0 ? Math.min(...bottom.map((tank) => tank.startPressure)) : 0;
}
