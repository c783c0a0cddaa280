// The plan's verdict as every panel shows it: the engine judges the finished plan (one level and its
// reasons, worst first); the screens name that level and its worst reason, never a verdict of their own.
import type { DivePlanResult } from "../../engine/types";
import { showMessage, type ShownMessage } from "./messages";

export type PlanVerdict = NonNullable<DivePlanResult["verdict"]>;
export type VerdictLevel = PlanVerdict["level"];

type Translate = (key: string, values?: Record<string, unknown>) => string;

export const VERDICT_KEYS: Record<VerdictLevel, string> = {
  fine: "planResults.verdict.fine",
  caution: "planResults.verdict.caution",
  danger: "planResults.verdict.danger",
};

/** The words of a level for a result: a danger that makes the plan invalid reads "Not diveable". */
export function verdictTitleKey(level: VerdictLevel, isValid: boolean): string {
  return level === "danger" && !isValid ? "planResults.verdict.invalid" : VERDICT_KEYS[level];
}

/** Text colour classes of a verdict level, readable in both themes. */
export const VERDICT_TEXT: Record<VerdictLevel, string> = {
  fine: "text-green-700 dark:text-green-400",
  caution: "text-amber-700 dark:text-amber-300",
  danger: "text-red-700 dark:text-red-400",
};

/** Border and background of a verdict banner. */
export const VERDICT_TONE: Record<VerdictLevel, string> = {
  fine: "border-green-500/50 bg-green-500/10",
  caution: "border-amber-500 bg-amber-500/10",
  danger: "border-red-500 bg-red-500/10",
};

/** The verdict of a result; a result without one (an engine too old to judge) is not called fine. */
export function verdictOf(result: Pick<DivePlanResult, "verdict" | "isValid">): PlanVerdict {
  if (result.verdict) return result.verdict;
  return result.isValid ? { level: "caution", reasons: [] } : { level: "danger", reasons: [] };
}

export interface ShownVerdict {
  level: VerdictLevel;
  /** The level in words ("Plan OK", "Caution", "Danger", or "Not diveable" for an invalid plan). */
  title: string;
  /** The worst reason, translated; none for a fine plan. */
  worst: ShownMessage | null;
  /** How many reasons follow the worst one. */
  more: number;
  /** Every reason, worst first. */
  reasons: (ShownMessage & { level: VerdictLevel })[];
}

export function showVerdict(verdict: PlanVerdict, t: Translate, closedCircuit = false, isValid = true): ShownVerdict {
  const reasons = verdict.reasons.map((reason) => ({
    ...showMessage(reason, t, closedCircuit),
    level: reason.level,
  }));
  return {
    level: verdict.level,
    title: t(verdictTitleKey(verdict.level, isValid)),
    worst: reasons[0] ?? null,
    more: Math.max(0, reasons.length - 1),
    reasons,
  };
}

/** Whether the plan has a schedule to show (a plan short of gas still has one). */
export const hasSchedule = (result: Pick<DivePlanResult, "segments">) => result.segments.length > 0;
