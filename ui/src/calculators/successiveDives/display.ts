// How the successive-dives screen writes minutes and limits.
import type { NoDecoLimit } from "../../engine/engine";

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
