import { useCallback, useEffect, useReducer, useRef, type Dispatch } from "react";
import { accountServiceClient, type AccountServiceClient } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { useMeasurementPreference, type PressureUnit } from "../../account/session/MeasurementPreference";
import { initialPlannerState, plannerReducer, type PlannerAction } from "./reducer";
import { settingsFromProfile } from "./profileSeed";
import { computePlan, deriveInputs, inputErrors, isComputable, type DerivedInputs } from "./request";
import type { ComputedPlan, PlannerInputs, PlannerState } from "./types";

/** Quiet period after the last change before the plan is computed. */
export const RECOMPUTE_DELAY_MS = 300;

/**
 * Performance marks around each computation (the quiet period has ended / the engine has answered),
 * read by the planner benchmark; only the latest pair is kept.
 */
export const COMPUTE_START_MARK = "planner:compute-start";
export const COMPUTE_END_MARK = "planner:compute-end";

function mark(name: string) {
  if (typeof performance === "undefined" || !performance.mark) return;
  performance.clearMarks(name);
  performance.mark(name);
}

export interface UsePlannerOptions {
  client?: AccountServiceClient;
  /** The computation (the engine's, with the bailout attached, by default). */
  compute?: (inputs: PlannerInputs) => ComputedPlan | null;
  delayMs?: number;
  /** A field holds text that is not a number: nothing is computed and the result is cleared. */
  blocked?: boolean;
}

export interface PlannerController {
  state: PlannerState;
  dispatch: Dispatch<PlannerAction>;
  derived: DerivedInputs;
  /** Pressure unit of every cylinder field (the account's, not the "Imperial Units" setting). */
  pressureUnit: PressureUnit;
  /** Save and Share / Export are offered only for a valid result without errors. */
  canSave: boolean;
  /** A field holds text that is not a plain number: nothing is computed until it is corrected. */
  inputInvalid: boolean;
  /** The signed-in token, for the planner's service calls. */
  token: string | null;
}

/**
 * The planner screen's state and its rules over time: seeding settings from the diver profile,
 * following the measurement preference, and computing the plan 300 ms after the last change.
 */
export function usePlanner({
  client = accountServiceClient,
  compute = computePlan,
  delayMs = RECOMPUTE_DELAY_MS,
  blocked = false,
}: UsePlannerOptions = {}): PlannerController {
  const { isAuthenticated, token } = useAuth();
  const { measurementSystem, pressureUnit } = useMeasurementPreference();
  const [state, dispatch] = useReducer(plannerReducer, measurementSystem === "imperial", initialPlannerState);
  const stateRef = useRef(state);
  stateRef.current = state;

  // The unit follows a changed measurement preference.
  const lastSystem = useRef(measurementSystem);
  useEffect(() => {
    if (lastSystem.current === measurementSystem) return;
    lastSystem.current = measurementSystem;
    dispatch({ type: "setDepthUnit", unit: measurementSystem === "imperial" ? "feet" : "meters" });
  }, [measurementSystem]);

  // Settings from the diver profile, on opening and whenever the token or the preference changes.
  useEffect(() => {
    if (!isAuthenticated || !token) return;
    let current = true;
    const startedAt = stateRef.current.snapshotRevision;
    client.fetchDiverProfile(token).then(
      (profile) => {
        // A plan loaded meanwhile brought its own settings.
        if (!current || stateRef.current.snapshotRevision !== startedAt) return;
        dispatch({
          type: "replaceSettings",
          settings: settingsFromProfile(profile, measurementSystem, stateRef.current.settings),
        });
      },
      (error: unknown) => {
        if (current) console.error("Failed to load diver profile:", error);
      },
    );
    return () => {
      current = false;
    };
  }, [client, isAuthenticated, token, measurementSystem]);

  // Recomputation: cleared at once when nothing can be computed (or a field is in error), else the
  // last state after a quiet period.
  const computeRef = useRef(compute);
  computeRef.current = compute;
  useEffect(() => {
    if (blocked || !isComputable(stateRef.current)) {
      if (stateRef.current.computed) dispatch({ type: "setComputed", computed: null });
      return;
    }
    const timer = setTimeout(() => {
      let computed: ComputedPlan | null;
      mark(COMPUTE_START_MARK);
      try {
        computed = computeRef.current(stateRef.current);
      } catch (error) {
        console.error("Failed to calculate dive plan:", error);
        computed = null;
      }
      mark(COMPUTE_END_MARK);
      dispatch({ type: "setComputed", computed });
    }, delayMs);
    return () => clearTimeout(timer);
  }, [state.revision, delayMs, blocked]);

  const derived = deriveInputs(state);
  const result = state.computed?.result;
  const canSave = !blocked && !!result && result.isValid && result.errors.length === 0;
  const inputInvalid = blocked || Object.values(inputErrors(state)).some(Boolean);
  return { state, dispatch: useCallback(dispatch, []), derived, pressureUnit, canSave, inputInvalid, token };
}
