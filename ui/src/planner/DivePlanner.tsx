import { accountServiceClient, type AccountServiceClient } from "../account/client/AccountServiceClient";
import { usePlanSlots } from "./document/usePlanSlots";
import { PlannerWorkspace, type PlannerSlots } from "./PlannerWorkspace";
import { usePlanner } from "./state/usePlanner";

/**
 * The dive planner screen: one planner state (`usePlanner`) drawn by `PlannerWorkspace`. Saving,
 * loading, the previous dive, the report and sharing plug in through the workspace's slots.
 */
export function DivePlanner({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const planner = usePlanner({ client });
  const slots: PlannerSlots = usePlanSlots(planner);
  return <PlannerWorkspace planner={planner} slots={slots} client={client} />;
}
