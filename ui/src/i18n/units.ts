// Unit symbols as the interface language writes them ("m", Russian "м"; "L", German "l"). Every
// screen prints a unit through unitSymbol, so a symbol is written once per language, in the
// catalogue's `units` namespace.
import i18next from "i18next";

export const UNIT_NAMES = [
  "m",
  "ft",
  "min",
  "h",
  "bar",
  "psi",
  "l",
  "cuft",
  "lPerMin",
  "cuftPerMin",
  "mPerMin",
  "ftPerMin",
  "gPerL",
  "percent",
  "kg",
  "lb",
  "celsius",
  "fahrenheit",
] as const;
export type UnitName = (typeof UNIT_NAMES)[number];

/** The symbol of a unit in the current interface language. */
export function unitSymbol(unit: UnitName): string {
  const text = i18next.t(`units.${unit}`, { defaultValue: "" });
  return typeof text === "string" && text !== "" ? text : unit;
}

/** A number already in the language's form followed by its unit symbol ("12,5 m"). */
export function withUnit(number: string, unit: UnitName): string {
  return `${number} ${unitSymbol(unit)}`;
}
