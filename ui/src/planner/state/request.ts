// From the planner's inputs to one engine request, and the computation of that request.
import { calculatePlanWithBailout, createTank } from "../../engine/engine";
import type { DivePlanInput } from "../../engine/engine";
import { bottomTimeFromText, isTextInvalid, shownDepthMeters } from "./textRules";
import type { ComputedPlan, PlannerInputs, PlanRequest, ReplanOrigin } from "./types";

/** The values the screen reads out of its texts (metres and whole minutes). */
export interface DerivedInputs {
  maxDepth: number;
  bottomTime: number;
}

export function deriveInputs(inputs: PlannerInputs): DerivedInputs {
  return {
    maxDepth: shownDepthMeters(inputs) ?? 0,
    bottomTime: bottomTimeFromText(inputs.bottomTimeText),
  };
}

/** Main-input texts that hold something other than a plain number. */
export interface InputErrors {
  depth: boolean;
  bottomTime: boolean;
  altitude: boolean;
}

export function inputErrors(inputs: PlannerInputs): InputErrors {
  return {
    depth: isTextInvalid(inputs.depthText),
    bottomTime: isTextInvalid(inputs.bottomTimeText),
    altitude: isTextInvalid(inputs.altitudeText),
  };
}

const hasInputError = (inputs: PlannerInputs) => Object.values(inputErrors(inputs)).some(Boolean);

/**
 * Whether a plan can be asked for: no main-input text holds an invalid number, there is gas (closed
 * circuit, or a tank of bottom gas) and a profile (at least one level, or a depth and a bottom time
 * above 0).
 */
export function isComputable(inputs: PlannerInputs): boolean {
  // An ascent from a logged dive has its start fixed: it needs only a tank of bottom gas.
  if (inputs.replan) return inputs.tanks.some((t) => t.gas.isBottomGas);
  if (hasInputError(inputs)) return false;
  const hasGas = inputs.circuitType === "closed" || inputs.tanks.some((t) => t.gas.isBottomGas);
  if (!hasGas) return false;
  if (inputs.multiLevel) return inputs.levels.length > 0;
  const { maxDepth, bottomTime } = deriveInputs(inputs);
  return maxDepth > 0 && bottomTime > 0;
}

/**
 * The tank a rebreather plan without open-circuit tanks is computed with: the diluent in a 3 L
 * cylinder, under one fixed id so the same inputs always make the same request.
 */
function diluentReferenceTank(inputs: PlannerInputs) {
  return { ...createTank(inputs.diluent, 3, 200, 50, "Diluent (ref)"), id: "diluent-reference" };
}

/**
 * The request of an ascent continued from a logged dive: the engine's own request for it, with the
 * diver's tanks, settings and environment.
 */
function replanRequest(inputs: PlannerInputs & { replan: ReplanOrigin }): DivePlanInput {
  return {
    ...inputs.replan.input,
    tanks: inputs.tanks,
    diverProfile: inputs.settings,
    environment: inputs.environment,
  };
}

/** The engine request for the inputs. */
export function buildPlanInput(inputs: PlannerInputs): DivePlanInput {
  if (inputs.replan) return replanRequest(inputs as PlannerInputs & { replan: ReplanOrigin });
  const closed = inputs.circuitType === "closed";
  const derived = deriveInputs(inputs);
  const levels = [...inputs.levels].sort((a, b) => a.order - b.order);
  const input: PlanRequest = {
    maxDepth: inputs.multiLevel ? Math.max(0, ...levels.map((l) => l.depth)) : derived.maxDepth,
    bottomTime: inputs.multiLevel ? levels.reduce((sum, l) => sum + l.duration, 0) : derived.bottomTime,
    tanks: closed && inputs.tanks.length === 0 ? [diluentReferenceTank(inputs)] : inputs.tanks,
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
  const previous = inputs.previousDive;
  if (previous.enabled && previous.tissues) {
    input.previousDiveTissues = previous.tissues;
    input.surfaceIntervalMinutes = previous.surfaceIntervalMinutes;
    if (previous.cnsPercent !== null) input.previousDiveCnsPercent = previous.cnsPercent;
    if (previous.otu !== null) input.previousDiveOtu = previous.otu;
  }
  return input;
}

/**
 * Computes the plan for the inputs in one engine call: in closed circuit with bailout tanks, the
 * bailout plan comes attached to the result. A failed computation gives null (logged).
 */
export function computePlan(inputs: PlannerInputs): ComputedPlan | null {
  try {
    const input = buildPlanInput(inputs);
    return { input, result: calculatePlanWithBailout(input) };
  } catch (error) {
    console.error("Failed to calculate dive plan:", error);
    return null;
  }
}

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);

/** JSON with every object's keys in order, so equal values always give equal text. */
function canonical(value: unknown): string {
  return JSON.stringify(value, (_key, v: unknown) =>
    isObject(v)
      ? Object.fromEntries(
          Object.keys(v)
            .sort()
            .map((k) => [k, v[k]]),
        )
      : v,
  );
}

/**
 * An engine request as text that is equal exactly when the requests are: a loaded plan has unsaved
 * changes when the request its inputs make now differs from the one it was saved with.
 */
export function planInputKey(input: DivePlanInput): string {
  return canonical(input);
}
