import { useCallback, useState, type Dispatch } from "react";
import type { DivePlanResult } from "../../engine/types";
import type { PlannerAction } from "../state/reducer";
import type { PlannerState } from "../state/types";
import { ShareExportDialog, type ShareExportTab } from "../report/ShareExportDialog";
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
 * header's actions, the load menu, the previous-dive panel and the dialogs. A dialog exists only
 * while it is open (the report's, also while a print it started is pending), so a redraw of the
 * planner does not build the closed ones.
 */
export function usePlanSlots({ state, dispatch, unsavedChanges }: PlanFeatureHost) {
  const [open, setOpen] = useState<Open>(null);
  const [shareTab, setShareTab] = useState<ShareExportTab>("print");
  // The plan a print was started for: its hidden report stays until the plan changes.
  const [printed, setPrinted] = useState<DivePlanResult | null>(null);
  const handoffDialog = usePlanHandoff({ state, dispatch, unsavedChanges });
  const { loadPlan, sharedNotice, closeSharedNotice } = usePlanLoading(state, dispatch);
  const result = state.computed?.result ?? null;
  const printPending = printed !== null && printed === result;
  const close = useCallback(() => setOpen(null), []);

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
        {open === "save" ? (
          <SavePlanDialog
            open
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
        ) : null}
        {open === "share" || printPending ? (
          <ShareExportDialog
            open={open === "share"}
            onClose={close}
            inputs={state}
            result={result}
            loadedPlan={state.loadedPlan}
            exportState={state.exportState}
            onExportChange={(changes) => dispatch({ type: "updateExportState", changes })}
            tab={shareTab}
            onTabChange={setShareTab}
            printPending={printPending}
            onPrint={() => setPrinted(result)}
          />
        ) : null}
        {sharedNotice ? <SharedPlanLoadedDialog notice={sharedNotice} onClose={closeSharedNotice} /> : null}
        {handoffDialog}
      </>
    ),
  };
}
