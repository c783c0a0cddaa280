import { accountServiceClient, type AccountServiceClient } from "../account/client/AccountServiceClient";
import { FieldValidityProvider, useFieldValidity } from "../shell/components/fieldValidity";
import { usePlanSlots } from "./document/usePlanSlots";
import { PlannerWorkspace, type PlannerSlots } from "./PlannerWorkspace";
import { usePlanner } from "./state/usePlanner";

/**
 * The dive planner screen: one planner state (`usePlanner`) drawn by `PlannerWorkspace`. Saving,
 * loading, the previous dive, the report and sharing plug in through the workspace's slots. While
 * any numeric field holds text that is not a number, nothing is computed.
 */
export function DivePlanner({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const validity = useFieldValidity();
  const planner = usePlanner({ client, blocked: validity.invalidCount > 0 });
  const slots: PlannerSlots = usePlanSlots(planner);
  return (
    <FieldValidityProvider report={validity.report}>
      <PlannerWorkspace planner={planner} slots={slots} client={client} />
    </FieldValidityProvider>
  );
}
