import { useCallback, useEffect, useRef, useState, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import { useAuth } from "../../account/session/AuthSession";
import { Button } from "../../shell/components/Button";
import { ModalDialog } from "../../shell/ModalDialog";
import { onPlannerHandoff, takePlannerHandoff, type PlannerHandoff } from "../state/handoff";
import { initialPlannerInputs, type PlannerAction } from "../state/reducer";
import type { PlannerInputs, PlannerState } from "../state/types";
import { inputsFromReplan, loggedDiveLink } from "./planDocument";

export interface PlanHandoffHost {
  state: PlannerState;
  dispatch: Dispatch<PlannerAction>;
  /** The open saved plan's inputs differ from those it holds on the service. */
  unsavedChanges?: boolean;
}

/** Whether the planner holds nothing the diver has entered (a new planner as it opens). */
function isBlank(state: PlannerState): boolean {
  return (
    !state.replan &&
    state.tanks.length === 0 &&
    state.levels.length === 0 &&
    state.depthText.trim() === "" &&
    state.bottomTimeText.trim() === "" &&
    !state.previousDive.enabled
  );
}

/** The plan a handoff starts, or null when it only sets the previous dive of the current plan. */
function planFor(handoff: PlannerHandoff, state: PlannerState): PlannerInputs | null {
  const fresh = initialPlannerInputs(state.depthUnit === "feet");
  if (handoff.kind === "replan") return inputsFromReplan(handoff.replan, fresh);
  if (!state.replan) return null;
  // After an ascent continued from a logged dive, the next dive is a new plan with the same settings.
  return {
    ...fresh,
    settings: state.settings,
    previousDive: { ...fresh.previousDive, ...loggedDiveLink(handoff.dive) },
  };
}

/**
 * Takes what the frame hands to the planner (now, and whenever more arrives while the screen is
 * open). A logged dive as the previous dive is set at once; a plan continued from a logged dive
 * replaces the current plan, after the "Start a new plan?" question unless nothing would be lost
 * (a new planner, or an open saved plan without unsaved changes). Gives the question's dialog.
 */
export function usePlanHandoff({ state, dispatch, unsavedChanges = false }: PlanHandoffHost) {
  const { t } = useTranslation();
  const [asking, setAsking] = useState<PlannerInputs | null>(null);
  const current = useRef({ state, unsavedChanges });
  current.current = { state, unsavedChanges };

  const receive = useCallback(() => {
    const handoff = takePlannerHandoff();
    if (!handoff) return;
    const { state: now, unsavedChanges: unsaved } = current.current;
    const inputs = planFor(handoff, now);
    if (!inputs) {
      if (handoff.kind === "previousDive")
        dispatch({ type: "updatePreviousDive", changes: loggedDiveLink(handoff.dive) });
      return;
    }
    const nothingLost = isBlank(now) || (now.loadedPlan.id !== null && !unsaved);
    if (nothingLost) dispatch({ type: "startPlan", inputs });
    else setAsking(inputs);
  }, [dispatch]);

  // While the session is still being read the screen may open again under the account's own draft:
  // the handoff waits for the screen that stays.
  const { isLoading } = useAuth();
  useEffect(() => {
    if (isLoading) return;
    receive();
    return onPlannerHandoff(receive);
  }, [receive, isLoading]);

  return (
    <ModalDialog
      open={asking !== null}
      onClose={() => setAsking(null)}
      title={t("planner.header.newPlanConfirm.title")}
      footer={
        <>
          <Button variant="secondary" onClick={() => setAsking(null)}>
            {t("common.cancel")}
          </Button>
          <Button
            variant="primary"
            data-testid="confirm-handoff-plan"
            onClick={() => {
              if (asking) dispatch({ type: "startPlan", inputs: asking });
              setAsking(null);
            }}
          >
            {t("planner.header.newPlanConfirm.confirm")}
          </Button>
        </>
      }
    >
      <p className="text-sm text-muted">{t("planner.header.newPlanConfirm.body")}</p>
    </ModalDialog>
  );
}
