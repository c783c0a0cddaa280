import { useState } from "react";
import { useTranslation } from "react-i18next";
import { accountServiceClient, type AccountServiceClient } from "../account/client/AccountServiceClient";
import { ModalDialog } from "../shell/ModalDialog";
import { ComingSoon } from "../shell/components/ComingSoon";
import { PlannerWorkspace, type PlannerSlots } from "./PlannerWorkspace";
import { usePlanner } from "./state/usePlanner";

type PendingAction = "load" | "save" | "share" | null;

/**
 * The dive planner screen: one planner state (`usePlanner`) drawn by `PlannerWorkspace`. The save,
 * load, previous-dive, report and share features plug in through the workspace's slots below.
 */
export function DivePlanner({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const { t } = useTranslation();
  const planner = usePlanner({ client });
  const [pending, setPending] = useState<PendingAction>(null);

  const slots: PlannerSlots = {
    headerActions: {
      onLoadPlan: () => setPending("load"),
      onSavePlan: () => setPending("save"),
      onShareExport: () => setPending("share"),
    },
    dialogs: (
      <ModalDialog
        open={pending !== null}
        onClose={() => setPending(null)}
        title={
          pending === "load"
            ? t("planner.header.loadPlan")
            : pending === "save"
              ? t("planner.header.savePlan")
              : t("planner.header.shareExport")
        }
      >
        <ComingSoon />
      </ModalDialog>
    ),
  };

  return <PlannerWorkspace planner={planner} slots={slots} client={client} />;
}
