// How the successive-dives screen writes minutes and limits.
import type { AnalyzedDive, NoDecoLimit, SuccessiveSuggestion } from "../../engine/engine";

/** Minutes split for display: whole hours and the remaining minutes. */
export function hoursAndMinutes(minutes: number): { h: number; m: number } {
  const h = Math.floor(minutes / 60);
  return { h, m: minutes - h * 60 };
}

/** A limit in whole minutes, or "∞" when there is none. */
export function limitText(limit: NoDecoLimit): string {
  return limit.unlimited || limit.minutes === null ? "∞" : String(limit.minutes);
}

/** A suggested value, or "∞" where the limit it comes from is unlimited. */
export function valueOrInfinity(value: number | null, show: (value: number) => string = String): string {
  return value === null ? "∞" : show(value);
}

/**
 * The time a dive is listed with: as analysed, or "∞" when that time was left open at a depth with no
 * limit (the suggestion has no finite value, and the analysis holds no time for the dive).
 */
export function diveTimeText(dive: AnalyzedDive, suggestions: readonly SuccessiveSuggestion[]): string {
  const open = suggestions.some(
    (s) => s.type === "time" && s.index === dive.diveNumber - 1 && s.suggestedValue === null,
  );
  return open ? "∞" : String(dive.duration);
}
