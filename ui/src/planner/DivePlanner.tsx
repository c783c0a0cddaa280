import { useCallback, useEffect, useState } from "react";
import { accountServiceClient, type AccountServiceClient } from "../account/client/AccountServiceClient";
import { useAuth } from "../account/session/AuthSession";
import { FieldValidityProvider, useFieldValidity } from "../shell/components/fieldValidity";
import { usePlanSlots } from "./document/usePlanSlots";
import { PlannerWorkspace, type PlannerSlots } from "./PlannerWorkspace";
import { draftKey } from "./state/draft";
import { usePlanner } from "./state/usePlanner";

interface PlannerScreenProps {
  client: AccountServiceClient;
  storeKey: string;
  onNewPlan: () => void;
}

function PlannerScreen({ client, storeKey, onNewPlan }: PlannerScreenProps) {
  const validity = useFieldValidity();
  const planner = usePlanner({ client, blocked: validity.invalidCount > 0, draftKey: storeKey });
  const slots: PlannerSlots = usePlanSlots(planner);
  const { discardDraft } = planner;
  const newPlan = useCallback(() => {
    discardDraft();
    onNewPlan();
  }, [discardDraft, onNewPlan]);
  return (
    <FieldValidityProvider report={validity.report}>
      <PlannerWorkspace
        planner={planner}
        slots={{ ...slots, headerActions: { ...slots.headerActions, onNewPlan: newPlan } }}
        client={client}
      />
    </FieldValidityProvider>
  );
}

/**
 * The dive planner screen: one planner state (`usePlanner`) drawn by `PlannerWorkspace`. Saving,
 * loading, the previous dive, the report and sharing plug in through the workspace's slots. While
 * any numeric field holds text that is not a number, nothing is computed. The screen opens on the
 * account's draft and keeps it; "New Plan" forgets it and opens the screen afresh.
 */
export function DivePlanner({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const { user } = useAuth();
  const storeKey = draftKey(user?.id ?? null);
  const [generation, setGeneration] = useState(0);
  const onNewPlan = useCallback(() => setGeneration((g) => g + 1), []);
  // The button pressed was drawn by the screen just replaced: its successor takes the focus.
  useEffect(() => {
    if (generation > 0) document.querySelector<HTMLElement>('[data-testid="new-plan"]')?.focus();
  }, [generation]);
  return <PlannerScreen key={`${storeKey}#${generation}`} client={client} storeKey={storeKey} onNewPlan={onNewPlan} />;
}
