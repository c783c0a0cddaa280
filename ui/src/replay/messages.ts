// The text of a dive log's or a replay's problem in the interface language, by its code and
// figures; any other code (a plan's, a setting's) is worded as the planner words it.
import type { PlanMessage } from "../engine/types";
import { formatTrimmed } from "../chart/display";
import { showMessage } from "../chart/planMessages";

type Translate = (key: string, values?: Record<string, unknown>) => string;

/** Every code the log reader, the replay and the replan report. */
export const LOG_MESSAGE_CODES = [
  "LOG_TOO_LARGE",
  "LOG_MALFORMED_XML",
  "LOG_UNKNOWN_FORMAT",
  "LOG_UNSUPPORTED_VERSION",
  "LOG_NO_DIVES",
  "LOG_TOO_MANY_DIVES",
  "LOG_DIVE_NOT_FOUND",
  "LOG_NO_SAMPLES",
  "LOG_NO_GASES",
  "LOG_TOO_MANY_SAMPLES",
  "LOG_INVALID_VALUE",
  "LOG_SAMPLES_OUT_OF_ORDER",
  "LOG_DEPTH_OUT_OF_RANGE",
  "LOG_TIME_OUT_OF_RANGE",
  "LOG_INVALID_GAS",
  "LOG_UNKNOWN_GAS",
  "REPLAN_MINUTE_OUT_OF_RANGE",
  "REPLAN_AT_SURFACE",
] as const;

const FORMAT_NAMES: Record<string, string> = { uddf: "UDDF", subsurface: "Subsurface" };
const FIELDS = new Set(["time", "depth", "pressure", "volume", "gas"]);

/** The figures of a message as its text shows them: numbers in the language's form, words translated. */
function shownParams(message: PlanMessage, t: Translate): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(message.params ?? {})) {
    if (typeof value === "number") out[name] = formatTrimmed(value, 2);
    else if (name === "format") out[name] = FORMAT_NAMES[value] ?? value;
    else if (name === "field" && FIELDS.has(value)) out[name] = t(`replay.fields.${value}`);
    else out[name] = value;
  }
  return out;
}

export function logMessageText(message: PlanMessage, t: Translate): string {
  if (!(LOG_MESSAGE_CODES as readonly string[]).includes(message.code)) return showMessage(message, t).text;
  return t(`replay.errors.${message.code}`, shownParams(message, t));
}
