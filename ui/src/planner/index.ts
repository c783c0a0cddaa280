// What the planner feature offers the application frame.
import { handOverToPlanner } from "./state/handoff";
import type { LoggedPreviousDive, ReplanHandoff } from "./state/types";

export { DivePlanner } from "./DivePlanner";
export { SharedPlanView } from "./share/SharedPlanView";
export type { LoggedPreviousDive, ReplanHandoff } from "./state/types";

/**
 * Opens an ascent continued from a logged dive in the planner (`replan.input` is the engine's
 * request for it, kept exactly). The planner takes it when its screen is shown next (or at once when
 * it is open), asking first when the plan it holds would be lost; the caller then shows the planner.
 */
export function openReplanInPlanner(replan: ReplanHandoff): void {
  handOverToPlanner({ kind: "replan", replan });
}

/**
 * Makes a logged dive the previous dive of the planner's plan: its final tissues, CNS and OTU are
 * carried over the surface interval the diver sets, as for a saved plan. Taken like a replan.
 */
export function setLoggedDiveAsPreviousDive(dive: LoggedPreviousDive): void {
  handOverToPlanner({ kind: "previousDive", dive });
}
