// Plan messages in the interface language. The engine writes them in English with a stable code;
// a known code is shown with the catalogue's text, and numbers are carried over from the engine's
// details only when those have their fixed form. An unknown code shows the engine's own text.
import type { PlanMessage } from "../../engine/types";
import { translateTankName } from "../display";

type Translate = (key: string, values?: Record<string, unknown>) => string;

export interface ShownMessage {
  code: string;
  text: string;
  details?: string;
}

/** How a message's details are rewritten: a fixed English form and the catalogue text it becomes. */
interface DetailsRule {
  pattern: RegExp;
  key: string;
  names: string[];
}

const NUMBER = "(-?\\d+(?:\\.\\d+)?)";

const DETAILS = {
  insufficientGas: {
    pattern: new RegExp(`^Missing ${NUMBER}L \\(reserve: ${NUMBER}L\\)$`),
    key: "planResults.messages.insufficientGasDetails",
    names: ["missing", "reserve"],
  },
  cns: { pattern: new RegExp(`^CNS = ${NUMBER}%$`), key: "planResults.messages.cnsDetails", names: ["value"] },
  ppo2: {
    pattern: /^Max PPO2 = (-?\d+\.\d+) bar$/,
    key: "planResults.messages.ppo2Details",
    names: ["value"],
  },
  bailoutGas: {
    pattern: new RegExp(`^Need ${NUMBER}L, have ${NUMBER}L$`),
    key: "planResults.messages.bailoutGasDetails",
    names: ["needed", "available"],
  },
} satisfies Record<string, DetailsRule>;

interface MessageRule {
  key: string;
  /** The tank name is the message text after the first occurrence of this marker. */
  tankName?: string;
  details?: DetailsRule;
}

const MESSAGE_RULES: Record<string, MessageRule> = {
  INSUFFICIENT_GAS: {
    key: "planResults.messages.insufficientGas",
    tankName: "in ",
    details: DETAILS.insufficientGas,
  },
  CNS_EXCEEDED: { key: "planResults.messages.cnsExceeded", details: DETAILS.cns },
  CNS_HIGH: { key: "planResults.messages.cnsHigh", details: DETAILS.cns },
  CNS_WARNING: { key: "planResults.messages.cnsHigh", details: DETAILS.cns },
  PPO2_EXCEEDED: { key: "planResults.messages.ppo2Exceeded", details: DETAILS.ppo2 },
  ccr_setpoint_too_high: { key: "planResults.messages.ccrSetpointTooHigh" },
  ccr_setpoint_too_low: { key: "planResults.messages.ccrSetpointTooLow" },
  ccr_diluent_hypoxic_at_surface: { key: "planResults.messages.ccrDiluentHypoxic" },
  ccr_o2_supply_insufficient: { key: "planResults.messages.ccrO2Insufficient" },
  ccr_diluent_insufficient: { key: "planResults.messages.ccrDiluentInsufficient" },
  NO_BOTTOM_GAS: { key: "planResults.messages.noBottomGas" },
  NO_TANKS: { key: "planResults.messages.noTanks" },
  NO_DILUENT: { key: "planResults.messages.noDiluent" },
  INVALID_DEPTH: { key: "planResults.messages.invalidDepth" },
  INVALID_TIME: { key: "planResults.messages.invalidTime" },
  BAILOUT_INSUFFICIENT_GAS: {
    key: "planResults.messages.bailoutInsufficientGas",
    tankName: ": ",
    details: DETAILS.bailoutGas,
  },
};

/** Details in the interface language when they have the rule's form; otherwise as the engine wrote them. */
export function rewriteDetails(details: string | undefined, rule: DetailsRule | undefined, t: Translate) {
  if (details === undefined || details === "" || !rule) return details || undefined;
  const match = rule.pattern.exec(details);
  if (!match) return details;
  const values = Object.fromEntries(rule.names.map((name, i) => [name, match[i + 1]]));
  return t(rule.key, values);
}

/**
 * A plan message as shown. `closedCircuit` also translates the word "Bailout" inside tank names.
 * Codes without a catalogue text keep the engine's message and details.
 */
export function showMessage(message: PlanMessage, t: Translate, closedCircuit = false): ShownMessage {
  const rule = Object.hasOwn(MESSAGE_RULES, message.code) ? MESSAGE_RULES[message.code] : undefined;
  if (!rule) return { code: message.code, text: message.message, details: message.details || undefined };
  let text: string;
  if (rule.tankName) {
    const at = message.message.indexOf(rule.tankName);
    if (at < 0) return { code: message.code, text: message.message, details: message.details || undefined };
    const tankName = translateTankName(message.message.slice(at + rule.tankName.length), t, closedCircuit);
    text = t(rule.key, { tankName });
  } else {
    text = t(rule.key);
  }
  return { code: message.code, text, details: rewriteDetails(message.details, rule.details, t) };
}
