/** Saved plans and their folders. */
import type { HttpCore } from "./http";
import { namedFolders, namedRecords, ownedRecords, recordFolders } from "./ownedRecords";
import type { PlanDocument, PlanFolder, PlanListEntry } from "./types";

export function planRequests(http: HttpCore) {
  const plans = ownedRecords<PlanListEntry, PlanDocument, PlanDocument>(http, "/dive-plans");
  return {
    ...namedRecords("Plan", "Plans", plans),
    ...namedFolders("Plan", recordFolders<PlanFolder>(http, "/dive-plan-folders")),
    /** The plans' names, in the service's order. */
    listPlanNames: async (token: string): Promise<string[]> => (await plans.list(token)).map((entry) => entry.name),
  };
}

export type PlanRequests = ReturnType<typeof planRequests>;
