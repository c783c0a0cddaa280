// Work the application frame hands to the planner from another screen (a replayed dive): a plan
// continued from a logged dive, or a logged dive as the previous dive. It waits here until the
// planner screen takes it, whether that screen is already open or opens next.
import type { LoggedPreviousDive, ReplanHandoff } from "./types";

export type PlannerHandoff =
  { kind: "replan"; replan: ReplanHandoff } | { kind: "previousDive"; dive: LoggedPreviousDive };

let pending: PlannerHandoff | null = null;
const listeners = new Set<() => void>();

/** Leaves `handoff` for the planner (replacing one not taken yet) and tells an open planner. */
export function handOverToPlanner(handoff: PlannerHandoff): void {
  pending = handoff;
  for (const listener of [...listeners]) listener();
}

/** The waiting handoff, which is then gone; null when there is none. */
export function takePlannerHandoff(): PlannerHandoff | null {
  const taken = pending;
  pending = null;
  return taken;
}

/** Calls `listener` on every new handoff; the returned function stops that. */
export function onPlannerHandoff(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
