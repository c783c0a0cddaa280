import { useCallback, useEffect, useRef, useState, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import { useSearchParams } from "react-router-dom";
import { useAuth } from "../../account/session/AuthSession";
import { ModalDialog } from "../../shell/ModalDialog";
import { Button } from "../../shell/components";
import type { PlannerAction } from "../state/reducer";
import type { PlannerState } from "../state/types";
import { documentName, inputsFromPlanDocument, inputsFromSharedDocument } from "./planDocument";
import { changedInputs, planClient } from "./planService";

export interface SharedLoadNotice {
  sharedBy: string | null;
}

/**
 * Loading saved and shared plans into the planner, from the menus and from the screen's query
 * keys `loadPlan` (a saved plan's id) and `loadSharedPlan` (a share token).
 */
export function usePlanLoading(state: PlannerState, dispatch: Dispatch<PlannerAction>) {
  const { token, status } = useAuth();
  const latest = useRef(state);
  latest.current = state;
  const [sharedNotice, setSharedNotice] = useState<SharedLoadNotice | null>(null);
  const [params, setParams] = useSearchParams();

  const loadPlan = useCallback(
    async (id: number, folderId: number | null) => {
      if (!token) return;
      let doc: unknown;
      try {
        doc = await planClient.fetchPlan(token, id);
      } catch (error) {
        console.error("Failed to load plan:", error);
        return;
      }
      const before = latest.current;
      dispatch({ type: "loadSnapshot", snapshot: changedInputs(before, inputsFromPlanDocument(doc, before)) });
      dispatch({ type: "setLoadedPlan", loadedPlan: { id, name: documentName(doc), folderId } });
      dispatch({ type: "markSaved" });
    },
    [token, dispatch],
  );

  const loadSharedPlan = useCallback(
    async (shareToken: string) => {
      let doc: Record<string, unknown>;
      try {
        doc = await planClient.fetchSharedPlan(shareToken);
      } catch (error) {
        console.error("Failed to load shared plan:", error);
        return;
      }
      const before = latest.current;
      dispatch({ type: "loadSnapshot", snapshot: changedInputs(before, inputsFromSharedDocument(doc, before)) });
      dispatch({ type: "setLoadedPlan", loadedPlan: { ...before.loadedPlan, name: documentName(doc) } });
      const by = doc.shared_by_name;
      setSharedNotice({ sharedBy: typeof by === "string" && by !== "" ? by : null });
    },
    [dispatch],
  );

  // The query keys are read once the session has settled, then removed from the address.
  const planQuery = params.get("loadPlan");
  const shareQuery = params.get("loadSharedPlan");
  useEffect(() => {
    if (status === "loading" || (planQuery === null && shareQuery === null)) return;
    const next = new URLSearchParams(params);
    next.delete("loadPlan");
    next.delete("loadSharedPlan");
    setParams(next, { replace: true });
    if (shareQuery) void loadSharedPlan(shareQuery);
    else if (planQuery && /^\d+$/.test(planQuery) && status === "signedIn") void loadPlan(Number(planQuery), null);
  }, [status, planQuery, shareQuery, params, setParams, loadPlan, loadSharedPlan]);

  return { loadPlan, loadSharedPlan, sharedNotice, closeSharedNotice: () => setSharedNotice(null) };
}

/** "Shared Plan Loaded": told once after a shared plan has filled the planner. */
export function SharedPlanLoadedDialog({ notice, onClose }: { notice: SharedLoadNotice | null; onClose: () => void }) {
  const { t } = useTranslation();
  return (
    <ModalDialog
      open={notice !== null}
      onClose={onClose}
      title={t("plans.sharedLoaded.title")}
      footer={
        <Button variant="primary" onClick={onClose}>
          {t("plans.sharedLoaded.gotIt")}
        </Button>
      }
    >
      <div className="flex flex-col gap-2 text-sm">
        {notice?.sharedBy ? <p>{t("plans.sharedLoaded.sharedBy", { name: notice.sharedBy })}</p> : null}
        <p>{t("plans.sharedLoaded.note")}</p>
      </div>
    </ModalDialog>
  );
}
