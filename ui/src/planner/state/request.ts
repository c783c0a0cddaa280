// From the planner's inputs to one engine request, and the computation of that request.
import { calculateBailoutPlan, calculateDivePlan, createTank } from "../../engine/engine";
import type { DivePlanInput, DivePlanResult } from "../../engine/engine";
import { bottomTimeFromText, depthMetersFromText } from "./textRules";
import type { ComputedPlan, PlannerInputs } from "./types";

/** The values the screen reads out of its texts (metres and whole minutes). */
export interface DerivedInputs {
  maxDepth: number;
  bottomTime: number;
}

export function deriveInputs(inputs: PlannerInputs): DerivedInputs {
  return {
    maxDepth: depthMetersFromText(inputs.depthText, inputs.depthUnit),
    bottomTime: bottomTimeFromText(inputs.bottomTimeText),
  };
}

/**
 * Whether a plan can be asked for: there is gas (closed circuit, or a tank of bottom gas) and a
 * profile (at least one level, or a depth and a bottom time above 0).
 */
export function isComputable(inputs: PlannerInputs): boolean {
  const hasGas = inputs.circuitType === "closed" || inputs.tanks.some((t) => t.gas.isBottomGas);
  if (!hasGas) return false;
  if (inputs.multiLevel) return inputs.levels.length > 0;
  const { maxDepth, bottomTime } = deriveInputs(inputs);
  return maxDepth > 0 && bottomTime > 0;
}

/** The engine request for the inputs. */
export function buildPlanInput(inputs: PlannerInputs): DivePlanInput {
  const closed = inputs.circuitType === "closed";
  const derived = deriveInputs(inputs);
  const levels = [...inputs.levels].sort((a, b) => a.order - b.order);
  const input: DivePlanInput = {
    maxDepth: inputs.multiLevel ? Math.max(0, ...levels.map((l) => l.depth)) : derived.maxDepth,
    bottomTime: inputs.multiLevel ? levels.reduce((sum, l) => sum + l.duration, 0) : derived.bottomTime,
    tanks:
      closed && inputs.tanks.length === 0 ? [createTank(inputs.diluent, 3, 200, 50, "Diluent (ref)")] : inputs.tanks,
    diverProfile: inputs.settings,
    environment: inputs.environment,
  };
  if (inputs.multiLevel) input.levels = levels;
  if (closed) {
    input.circuitType = "closed";
    input.ccrConfig = {
      setpoint: inputs.setpoint,
      diluent: inputs.diluent,
      diluentTank: inputs.diluentTank,
      o2Tank: inputs.o2Tank,
      metabolicRate: inputs.metabolicRate,
    };
    if (inputs.bailout.enabled && inputs.bailout.bailoutTanks.length > 0) input.bailoutConfig = inputs.bailout;
  }
  if (inputs.previousDive.enabled && inputs.previousDive.tissues) {
    input.previousDiveTissues = inputs.previousDive.tissues;
    input.surfaceIntervalMinutes = inputs.previousDive.surfaceIntervalMinutes;
  }
  return input;
}

/**
 * Computes the plan for the inputs, with the bailout plan attached in closed circuit. A failed
 * computation gives null; a failed bailout computation leaves the plan without bailout figures.
 * Both failures are logged.
 */
export function computePlan(inputs: PlannerInputs): ComputedPlan | null {
  let input: DivePlanInput;
  let result: DivePlanResult;
  try {
    input = buildPlanInput(inputs);
    result = calculateDivePlan(input);
  } catch (error) {
    console.error("Failed to calculate dive plan:", error);
    return null;
  }
  if (input.bailoutConfig && result.isValid) {
    try {
      result = {
        ...result,
        bailoutResult: calculateBailoutPlan(result, input.bailoutConfig, inputs.settings, inputs.environment),
      };
    } catch (error) {
      console.error("Failed to calculate bailout plan:", error);
    }
  }
  return { input, result };
}
