import { useReducer } from "react";
import { convertUnit, type ConversionQuantity } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { isInvalidDecimalText } from "../../shell/components/decimalText";
import { isBlank, parseNumber } from "../shared/parse";

export type ConversionSide = "metric" | "imperial";

export interface ConversionCardSpec {
  quantity: ConversionQuantity;
  /** Catalogue keys of the card's title and of its two fields. */
  titleKey: string;
  metricKey: string;
  imperialKey: string;
}

/** The cards in screen order. */
export const CONVERSION_CARDS: readonly ConversionCardSpec[] = [
  {
    quantity: "depth",
    titleKey: "conversions.depth.title",
    metricKey: "conversions.depth.meters",
    imperialKey: "conversions.depth.feet",
  },
  {
    quantity: "temperature",
    titleKey: "conversions.temperature.title",
    metricKey: "conversions.temperature.celsius",
    imperialKey: "conversions.temperature.fahrenheit",
  },
  {
    quantity: "pressure",
    titleKey: "conversions.pressure.title",
    metricKey: "conversions.pressure.bars",
    imperialKey: "conversions.pressure.psi",
  },
  {
    quantity: "volume",
    titleKey: "conversions.volume.title",
    metricKey: "conversions.volume.liters",
    imperialKey: "conversions.volume.cubicFeet",
  },
  {
    quantity: "weight",
    titleKey: "conversions.weight.title",
    metricKey: "conversions.weight.kilograms",
    imperialKey: "conversions.weight.pounds",
  },
  {
    quantity: "speed",
    titleKey: "conversions.speed.title",
    metricKey: "conversions.speed.metersPerMin",
    imperialKey: "conversions.speed.feetPerMin",
  },
];

export type CardTexts = Record<ConversionSide, string>;
export type ConversionsState = Record<ConversionQuantity, CardTexts>;

export interface ConversionEdit {
  quantity: ConversionQuantity;
  side: ConversionSide;
  text: string;
}

export function initialConversions(): ConversionsState {
  const empty = (): CardTexts => ({ metric: "", imperial: "" });
  return {
    depth: empty(),
    temperature: empty(),
    pressure: empty(),
    volume: empty(),
    weight: empty(),
    speed: empty(),
  };
}

/**
 * One edit: the edited field keeps what was typed; its partner is emptied with it, set to the
 * converted number, or left alone when the text holds no number (a lone minus sign, letters).
 */
export function conversionsReducer(
  state: ConversionsState,
  { quantity, side, text }: ConversionEdit,
): ConversionsState {
  const other: ConversionSide = side === "metric" ? "imperial" : "metric";
  const card = state[quantity];
  let partner = card[other];
  if (isBlank(text) || (isInvalidDecimalText(text, { allowNegative: true }) && text.trim() !== "-")) {
    // Nothing, or text that is not a number: the other side shows nothing either (a lone minus,
    // the start of a negative number, leaves it).
    partner = "";
  } else {
    const value = parseNumber(text);
    if (value !== null) {
      const direction = side === "metric" ? "toImperial" : "toMetric";
      const converted = orNoResult(() => convertUnit(quantity, direction, value));
      if (converted?.isValid) partner = converted.text;
    }
  }
  return { ...state, [quantity]: { ...card, [side]: text, [other]: partner } };
}

export function useConversions() {
  const [state, edit] = useReducer(conversionsReducer, undefined, initialConversions);
  return { state, edit };
}
