import type { PlanListEntry } from "../../account/client/types";

/** Whole number, halves up. */
const nearest = (value: number) => Math.floor(value + 0.5);

/** The line under a plan's name: 40m • 20min • 61min total (depth always in metres). */
export function planSummary(plan: PlanListEntry, total: string): string {
  return `${nearest(plan.max_depth)}m • ${nearest(plan.bottom_time)}min • ${nearest(plan.total_runtime)}min ${total}`;
}

/** The planner address that opens a stored plan. */
export const planOpenPath = (id: number) => `/dive-planner?loadPlan=${id}`;
