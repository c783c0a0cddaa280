// Small display helpers of the replay screen. Every figure is the engine's; these only choose the
// unit and the decimals it is shown with.
import { depthUnitLabel, formatFixed, type DepthUnit } from "../chart/display";
import { metersToFeet } from "../engine/engine";

/** A depth in metres in the display unit with one decimal ("16.3 m"). */
export function depthText(meters: number | null | undefined, depthUnit: DepthUnit): string {
  if (meters === null || meters === undefined || !Number.isFinite(meters)) return "-";
  const value = depthUnit === "feet" ? metersToFeet(meters) : meters;
  return `${formatFixed(value, 1)} ${depthUnitLabel(depthUnit)}`;
}

const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}))?/;

/**
 * The log's start date-time plus the runtime, in the log's own form ("2026-06-02T15:16:00", no zone:
 * the log gives the local time of the dive); undefined when the log has no usable date.
 */
export function endedAt(dateTime: string, runtimeMinutes: number): string | undefined {
  const m = DATE_TIME.exec(dateTime);
  if (!m || !Number.isFinite(runtimeMinutes)) return undefined;
  const start = Date.UTC(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], m[6] ? +m[6] : 0);
  if (!Number.isFinite(start)) return undefined;
  const end = new Date(start + Math.round(runtimeMinutes * 60) * 1000);
  return end.toISOString().slice(0, 19);
}

/** The log's date-time as the list shows it ("2026-06-02 14:30"); "-" without one. */
export function dateTimeText(dateTime: string): string {
  const m = DATE_TIME.exec(dateTime);
  return m ? `${m[1]}-${m[2]}-${m[3]} ${m[4]}:${m[5]}` : "-";
}
