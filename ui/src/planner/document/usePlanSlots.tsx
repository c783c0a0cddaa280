import { useState, type Dispatch } from "react";
import type { PlannerAction } from "../state/reducer";
import type { PlannerState } from "../state/types";
import { ShareExportDialog } from "../report/ShareExportDialog";
import type { DepthUnit } from "../display";
import { LoadPlanMenu } from "./LoadPlanMenu";
import { PreviousDivePanel } from "./PreviousDivePanel";
import { SavePlanDialog } from "./SavePlanDialog";
import { SharedPlanLoadedDialog, usePlanLoading } from "./usePlanLoading";

export interface PlanFeatureHost {
  state: PlannerState;
  dispatch: Dispatch<PlannerAction>;
}

type Open = "load" | "save" | "share" | null;

/**
 * What saving, loading, the previous dive, the report and sharing put into the planner screen: the
 * header's actions, the load menu, the previous-dive panel and the dialogs.
 */
export function usePlanSlots({ state, dispatch }: PlanFeatureHost) {
  const [open, setOpen] = useState<Open>(null);
  const { loadPlan, sharedNotice, closeSharedNotice } = usePlanLoading(state, dispatch);
  const result = state.computed?.result ?? null;
  const close = () => setOpen(null);

  return {
    headerActions: {
      onLoadPlan: () => setOpen((o) => (o === "load" ? null : "load")),
      onSavePlan: () => setOpen("save"),
      onShareExport: () => setOpen("share"),
    },
    loadPlanMenu: (
      <LoadPlanMenu
        open={open === "load"}
        onClose={close}
        onChoose={(entry) => void loadPlan(entry.id, entry.folder_id ?? null)}
      />
    ),
    previousDive: (
      <PreviousDivePanel
        previousDive={state.previousDive}
        depthUnit={state.depthUnit as DepthUnit}
        onChange={(changes) => dispatch({ type: "updatePreviousDive", changes })}
      />
    ),
    dialogs: (
      <>
        <SavePlanDialog
          open={open === "save"}
          onClose={close}
          inputs={state}
          result={result}
          loadedPlan={state.loadedPlan}
          onSaved={(saved) => {
            if (!saved.updated) return;
            dispatch({ type: "setLoadedPlan", loadedPlan: { ...state.loadedPlan, folderId: saved.folderId } });
            dispatch({ type: "markSaved", input: saved.planInput });
          }}
        />
        <ShareExportDialog
          open={open === "share"}
          onClose={close}
          inputs={state}
          result={result}
          loadedPlan={state.loadedPlan}
          exportState={state.exportState}
          onExportChange={(changes) => dispatch({ type: "updateExportState", changes })}
        />
        <SharedPlanLoadedDialog notice={sharedNotice} onClose={closeSharedNotice} />
      </>
    ),
  };
}
