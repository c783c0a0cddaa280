// How the planner shows figures the engine computed. Every panel of the planner (inputs, results,
// chart, report) formats depths, ppO₂ values and tank names through these helpers, so a display rule
// exists once: the figures through the shared display rules (../chart/display.ts), tank names here.
import { translateGasName } from "../i18n/gasNames";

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

/** Catalogue keys of the fixed words tank names are made of. */
export const TANK_WORD_KEYS = {
  backGas: "planner.tankWords.backGas",
  stage: "planner.tankWords.stage",
  bailout: "planner.tankWords.bailout",
} as const;

type Translate = (key: string) => string;

export { GAS_WORD_KEYS, translateGasName } from "../i18n/gasNames";

/**
 * A tank name from the engine with its fixed words ("Back Gas", "Stage" and, in closed circuit,
 * "Bailout") in the interface language; the gas name and numbers in it stay as they are.
 */
export function translateTankName(name: string, t: Translate, closedCircuit = false): string {
  let out = translateGasName(name, t).replace(/\bBack Gas\b/g, () => t(TANK_WORD_KEYS.backGas));
  out = out.replace(/\bStage\b/g, () => t(TANK_WORD_KEYS.stage));
  if (closedCircuit) out = out.replace(/\bBailout\b/g, () => t(TANK_WORD_KEYS.bailout));
  return out;
}

/** Whether a tank row of a result is a bottom-gas row (otherwise it is a deco row). */
export function isBottomTankRow(tankId: string, tankName: string): boolean {
  return tankId === "bottom-gas-combined" || tankName.toLowerCase().includes("back");
}
