import { translate } from "./index";

type Translate = (key: string) => string;

/** Catalogue keys of the gas names the engine writes in words ("Air", "Oxygen"). */
export const GAS_WORD_KEYS = {
  Air: "planner.gasWords.air",
  Oxygen: "planner.gasWords.oxygen",
} as const;

/**
 * A gas name from the engine in the interface language: "Air" and "Oxygen" in its words (German
 * "Luft", "Sauerstoff"); names made of numbers and agreed abbreviations ("EAN32", "Tx18/45") as they are.
 */
export function translateGasName(name: string, t: Translate = (key) => translate(key)): string {
  return name.replace(/\b(Air|Oxygen)\b/g, (word) => t(GAS_WORD_KEYS[word as keyof typeof GAS_WORD_KEYS]));
}
