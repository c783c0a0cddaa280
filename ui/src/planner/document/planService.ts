// The planner's calls to the account service for saved plans, and loading one into the planner.
import { accountServiceClient } from "../../account/client/AccountServiceClient";
import type { PlannerSnapshot, PlannerInputs } from "../state/types";

export const planClient = accountServiceClient;

/** Only the inputs that loading changed, so edits made meanwhile to other inputs survive. */
export function changedInputs(before: PlannerInputs, after: PlannerInputs): PlannerSnapshot {
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(after) as (keyof PlannerInputs)[]) {
    if (after[key] !== before[key]) out[key] = after[key];
  }
  return out as PlannerSnapshot;
}
