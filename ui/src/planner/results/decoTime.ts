// The plan's decompression time, shown with one figure and one label everywhere (status bar,
// summary, runtime table, report, shared view): the engine's total, which counts the gas-switch
// minutes spent at stops, says so when there are any. The minutes at stops alone, which the stop
// rows of a table add up to, have a label of their own.
import type { DivePlanResult } from "../../engine/types";
import { formatTrimmed } from "../display";
import { unitSymbol } from "../../i18n";

type Translate = (key: string, values?: Record<string, unknown>) => string;

export type DecoFigures = Pick<DivePlanResult, "totalDecoTime" | "decoStopTime" | "decoSwitchTime">;

/** Minutes as every deco figure shows them: at most one decimal, followed by the unit. */
export function minutesText(minutes: number, _t: Translate): string {
  return `${formatTrimmed(minutes, 1)} ${unitSymbol("min")}`;
}

/** "Deco Time", or "Deco Time (incl. 2 min gas switches)" when the total counts switch minutes. */
export function decoTimeLabel(plan: DecoFigures, t: Translate): string {
  return plan.decoSwitchTime > 0
    ? t("planResults.deco.labelWithSwitches", { minutes: formatTrimmed(plan.decoSwitchTime, 1) })
    : t("planResults.deco.label");
}

/** The total deco time, or "No Deco". */
export function decoTimeValue(plan: DecoFigures, t: Translate): string {
  return plan.totalDecoTime > 0 ? minutesText(plan.totalDecoTime, t) : t("planResults.summary.noDeco");
}

/** The label of the minutes at stops alone. */
export const decoStopLabel = (t: Translate) => t("planResults.deco.stopsLabel");
