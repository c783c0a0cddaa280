// Oxygen exposure carried from a previous dive: the engine gives the residual it carries over and
// the day's totals beside this dive's own figures; the screens show all three, labelled.
import type { DivePlanInput, DivePlanResult } from "../../engine/types";

/** Whether the plan follows a previous dive (its tissues or its oxygen figures were given). */
export function followsPreviousDive(
  input: Pick<DivePlanInput, "previousDiveTissues" | "previousDiveCnsPercent" | "previousDiveOtu"> | null,
  result: Pick<DivePlanResult, "residualCnsPercent" | "residualOtu">,
): boolean {
  if (result.residualCnsPercent > 0 || result.residualOtu > 0) return true;
  if (!input) return false;
  return (
    input.previousDiveTissues !== undefined ||
    input.previousDiveCnsPercent !== undefined ||
    input.previousDiveOtu !== undefined
  );
}

/** The carried-over and total oxygen lines, labelled, as the report and the shared view list them. */
export function carriedOxygenLines(
  result: Pick<DivePlanResult, "residualCnsPercent" | "totalCnsPercent" | "residualOtu" | "totalOtu">,
  t: (key: string) => string,
): [string, string][] {
  return [
    [t("planResults.previousDive.residualCns"), `${result.residualCnsPercent}%`],
    [t("planResults.previousDive.totalCns"), `${result.totalCnsPercent}%`],
    [t("planResults.previousDive.residualOtu"), String(result.residualOtu)],
    [t("planResults.previousDive.totalOtu"), String(result.totalOtu)],
  ];
}
