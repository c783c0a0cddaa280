// Plan messages in the interface language. The engine gives every message a stable code and the
// figures of its text as named parameters; a known code is shown with the catalogue's text filled
// with those parameters. A code without a catalogue text, or a message that lacks a parameter its
// text needs, shows the engine's own English text.
import type { PlanMessage } from "../engine/types";
import { formatFixed, formatTrimmed, translateGasName, translateTankName } from "./display";

type Translate = (key: string, values?: Record<string, unknown>) => string;

export interface ShownMessage {
  code: string;
  text: string;
  details?: string;
}

/** What the message panel needs of a message: its code, the engine's text and its parameters. */
export type CodedMessage = Pick<PlanMessage, "code" | "message"> & {
  details?: string;
  params?: Record<string, string | number>;
};

interface MessageRule {
  key: string;
  /** Catalogue text of the second line, filled with the same parameters. */
  detailsKey?: string;
  /** Parameters both texts need; a message without one of them keeps the engine's text. */
  needs: readonly string[];
  /** Another text for the same code, used when the message carries this parameter. */
  variant?: { param: string; key: string; needs: readonly string[] };
}

const M = "planResults.messages";
const R = "planResults.reasons";

const rule = (key: string, needs: readonly string[] = [], detailsKey?: string): MessageRule => ({
  key,
  detailsKey,
  needs,
});

const MESSAGE_RULES: Record<string, MessageRule> = {
  INSUFFICIENT_GAS: rule(`${M}.insufficientGas`, ["tankName", "missing", "reserve"], `${M}.insufficientGasDetails`),
  CNS_EXCEEDED: rule(`${M}.cnsExceeded`, ["cns"], `${R}.cnsDetails`),
  CNS_HIGH: rule(`${M}.cnsHigh`, ["cns"], `${R}.cnsDetails`),
  CNS_WARNING: rule(`${M}.cnsHigh`, ["cns"], `${R}.cnsDetails`),
  PPO2_EXCEEDED: rule(`${M}.ppo2Exceeded`, ["maxPpo2"], `${R}.ppo2Details`),
  ccr_setpoint_too_high: rule(`${M}.ccrSetpointTooHigh`),
  ccr_setpoint_too_low: rule(`${M}.ccrSetpointTooLow`),
  ccr_diluent_hypoxic_at_surface: rule(`${M}.ccrDiluentHypoxic`),
  ccr_o2_supply_insufficient: rule(`${M}.ccrO2Insufficient`),
  ccr_diluent_insufficient: rule(`${M}.ccrDiluentInsufficient`),
  NO_BOTTOM_GAS: rule(`${M}.noBottomGas`),
  NO_TANKS: rule(`${M}.noTanks`),
  NO_DILUENT: rule(`${M}.noDiluent`),
  INVALID_DEPTH: rule(`${M}.invalidDepth`),
  INVALID_TIME: rule(`${M}.invalidTime`),
  BAILOUT_INSUFFICIENT_GAS: rule(
    `${M}.bailoutInsufficientGas`,
    ["tankName", "needed", "available"],
    `${M}.bailoutGasDetails`,
  ),
  // Reasons of the plan's verdict.
  EMERGENCY_GAS_INSUFFICIENT: {
    ...rule(`${R}.emergencyGasInsufficient`, ["tankName", "totalNeeded", "available", "remaining"]),
    // The ascent needs more than the tank holds: the litres missing, never a negative content.
    variant: { param: "missing", key: `${R}.emergencyGasMissing`, needs: ["tankName", "totalNeeded", "available"] },
  },
  EMERGENCY_GAS_MARGINAL: rule(`${R}.emergencyGasMarginal`, ["tankName", "margin"]),
  BAILOUT_GAS_INSUFFICIENT: rule(
    `${M}.bailoutInsufficientGas`,
    ["tankName", "needed", "available"],
    `${M}.bailoutGasDetails`,
  ),
  BAILOUT_NOT_PLANNABLE: rule(`${R}.bailoutNotPlannable`),
  CNS_TOTAL_EXCEEDED: rule(`${R}.cnsTotalExceeded`, ["cns", "residualCns"]),
  CNS_TOTAL_HIGH: rule(`${R}.cnsTotalHigh`, ["cns", "residualCns"]),
  OTU_EXCEEDED: rule(`${R}.otuExceeded`, ["otu"]),
  OTU_HIGH: rule(`${R}.otuHigh`, ["otu"]),
  PPO2_ABOVE_LIMIT: rule(`${R}.ppo2AboveLimit`, ["ppo2", "limit", "phase"]),
  END_HIGH: rule(`${R}.endHigh`, ["end"]),
  GAS_DENSITY_HIGH: rule(`${R}.gasDensityHigh`, ["density"]),
  DILUENT_HYPEROXIC: rule(`${R}.diluentHyperoxic`, ["diluentName", "ppo2", "depth", "setpoint"]),
  DILUENT_PPO2_EXCEEDED: rule(`${R}.diluentPpo2Exceeded`, ["diluentName", "ppo2", "depth"]),
  WORST_POINT_BAILOUT_INSUFFICIENT: rule(
    `${R}.worstPointBailoutInsufficient`,
    ["tankName", "depth", "runTime", "needed", "available"],
    `${M}.bailoutGasDetails`,
  ),
};

/** Parameters holding a fixed English word, shown with the catalogue's word. */
const WORD_PARAMS: Record<string, Record<string, string>> = {
  phase: { bottom: "planResults.summary.bottom", deco: "planResults.summary.deco" },
};

/** Parameters shown with two decimals (partial pressures and densities as the panels show them). */
const TWO_DECIMALS = new Set(["ppo2", "maxPpo2", "limit", "setpoint", "density"]);

/** Whether a code has a catalogue text (the others show the engine's English text). */
export const hasCatalogueText = (code: string) => Object.hasOwn(MESSAGE_RULES, code);

/** Every code with a catalogue text. */
export const CATALOGUED_CODES: readonly string[] = Object.keys(MESSAGE_RULES);

/** The parameters as the texts show them: numbers in their shortest form, tank and gas names translated. */
function shownParams(params: Record<string, string | number>, t: Translate, closedCircuit: boolean) {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(params)) {
    if (typeof value === "number") {
      out[name] = TWO_DECIMALS.has(name) ? formatFixed(value, 2) : formatTrimmed(value, 1);
    } else if (name === "tankName") {
      out[name] = translateTankName(value, t, closedCircuit);
    } else if (name === "gasName" || name === "diluentName") {
      out[name] = translateGasName(value, t);
    } else {
      const word = WORD_PARAMS[name]?.[value];
      out[name] = word ? t(word) : String(value);
    }
  }
  return out;
}

/**
 * A plan message as shown. `closedCircuit` also translates the word "Bailout" inside tank names.
 * Codes without a catalogue text keep the engine's message and details.
 */
export function showMessage(message: CodedMessage, t: Translate, closedCircuit = false): ShownMessage {
  const english: ShownMessage = { code: message.code, text: message.message, details: message.details || undefined };
  const coded = hasCatalogueText(message.code) ? MESSAGE_RULES[message.code] : undefined;
  if (!coded) return english;
  const params = message.params ?? {};
  const variant = coded.variant && Object.hasOwn(params, coded.variant.param) ? coded.variant : undefined;
  const found: MessageRule = variant ? { ...coded, key: variant.key, needs: [...variant.needs, variant.param] } : coded;
  if (!found.needs.every((name) => Object.hasOwn(params, name))) return english;
  const values = shownParams(params, t, closedCircuit);
  return {
    code: message.code,
    text: t(found.key, values),
    details: found.detailsKey ? t(found.detailsKey, values) : english.details,
  };
}
