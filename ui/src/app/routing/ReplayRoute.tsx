import { useCallback } from "react";
import { useNavigate } from "react-router-dom";
import { ReplayScreen, type LoggedPreviousDive, type ReplanHandoff } from "../../replay";
import { SCREENS } from "./screens";

const plannerPath = SCREENS.find((s) => s.id === "divePlanner")!.path;

/**
 * The replay screen with its two handoffs to the planner: an ascent continued from a minute of the
 * logged dive, and the dive as the previous dive of the next plan. Each is left with the planner
 * (loaded when first needed), which is then shown.
 */
export function ReplayRoute() {
  const navigate = useNavigate();
  const onOpenReplan = useCallback(
    (replan: ReplanHandoff) => {
      void import("../../planner").then((planner) => {
        planner.openReplanInPlanner({ input: replan.input, name: replan.name, minute: replan.minute });
        navigate(plannerPath);
      });
    },
    [navigate],
  );
  const onUseAsPreviousDive = useCallback(
    (dive: LoggedPreviousDive) => {
      void import("../../planner").then((planner) => {
        planner.setLoggedDiveAsPreviousDive(dive);
        navigate(plannerPath);
      });
    },
    [navigate],
  );
  return <ReplayScreen onOpenReplan={onOpenReplan} onUseAsPreviousDive={onUseAsPreviousDive} />;
}
