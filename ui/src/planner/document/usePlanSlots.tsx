import { useState, type Dispatch } from "react";
import type { PlannerAction } from "../state/reducer";
import type { PlannerState } from "../state/types";
import { ShareExportDialog } from "../report/ShareExportDialog";
import type { DepthUnit } from "../display";
import { LoadPlanMenu } from "./LoadPlanMenu";
import { PreviousDivePanel } from "./PreviousDivePanel";
import { ReplanBanner } from "./ReplanBanner";
import { usePlanHandoff } from "./usePlanHandoff";
import { SavePlanDialog } from "./SavePlanDialog";
import { SharedPlanLoadedDialog, usePlanLoading } from "./usePlanLoading";

export interface PlanFeatureHost {
  state: PlannerState;
  dispatch: Dispatch<PlannerAction>;
  /** The open saved plan's inputs differ from those it holds on the service. */
  unsavedChanges?: boolean;
}

type Open = "load" | "save" | "share" | null;

/**
 * What saving, loading, the previous dive, the report and sharing put into the planner screen: the
 * header's actions, the load menu, the previous-dive panel and the dialogs.
 */
export function usePlanSlots({ state, dispatch, unsavedChanges }: PlanFeatureHost) {
  const [open, setOpen] = useState<Open>(null);
  const handoffDialog = usePlanHandoff({ state, dispatch, unsavedChanges });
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
    // An ascent continued from a logged dive carries that dive itself: its banner says so.
    notices: state.replan ? <ReplanBanner replan={state.replan} depthUnit={state.depthUnit as DepthUnit} /> : null,
    previousDive: state.replan ? null : (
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
        {handoffDialog}
      </>
    ),
  };
}
