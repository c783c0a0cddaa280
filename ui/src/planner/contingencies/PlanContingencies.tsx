import type { DivePlanInput, DivePlanResult } from "../../engine/types";
import type { DepthUnit } from "../display";
import { ContingenciesPanel } from "./ContingenciesPanel";
import { WorstPointBailoutCard } from "./WorstPointBailoutCard";

/** What the results area gets beyond the plan itself: the worst-point bailout and the contingencies. */
export function PlanContingencies({
  input,
  result,
  depthUnit,
}: {
  input: DivePlanInput;
  result: DivePlanResult;
  depthUnit: DepthUnit;
}) {
  if (!result.isValid) return null;
  return (
    <div className="mt-4 space-y-4">
      <WorstPointBailoutCard input={input} depthUnit={depthUnit} />
      <ContingenciesPanel input={input} depthUnit={depthUnit} />
    </div>
  );
}
