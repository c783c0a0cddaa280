// How the planner shows figures the engine computed. Every panel of the planner (inputs, results,
// chart, report) formats depths, ppO₂ values and tank names through these helpers, so a display rule
// exists once: the shared display rules (../chart/display.ts), re-exported here with the planner's
// own tank-row rule.
export {
  depthInUnit,
  depthUnitLabel,
  engineFixed,
  formatDepth,
  formatFixed,
  formatPpo2,
  formatTrimmed,
  type DepthUnit,
} from "../chart/display";

export { GAS_WORD_KEYS, TANK_WORD_KEYS, translateGasName, translateTankName } from "../chart/display";

/** Whether a tank row of a result is a bottom-gas row (otherwise it is a deco row). */
export function isBottomTankRow(tankId: string, tankName: string): boolean {
  return tankId === "bottom-gas-combined" || tankName.toLowerCase().includes("back");
}
