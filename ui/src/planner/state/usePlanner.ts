import { useCallback, useEffect, useMemo, useReducer, useRef, useState, type Dispatch } from "react";
import { accountServiceClient, type AccountServiceClient } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { useMeasurementPreference, type PressureUnit } from "../../account/session/MeasurementPreference";
import { initialPlannerState, plannerReducer, type PlannerAction } from "./reducer";
import { settingsFromProfile } from "../../account/diverProfileFields";
import { DRAFT_WRITE_DELAY_MS, clearDraft, readDraft, stateFromDraft, writeDraft } from "./draft";
import {
  buildPlanInput,
  computePlan,
  deriveInputs,
  inputErrors,
  isComputable,
  planInputKey,
  type DerivedInputs,
} from "./request";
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
  /**
   * The local-store key of this account's draft: the screen opens on the draft kept there and keeps
   * it up to date. Without it nothing is kept.
   */
  draftKey?: string;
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
  /** The open saved plan's inputs differ from those it holds on the service. */
  unsavedChanges: boolean;
  /** Forgets the draft (the diver starts a new plan); the screen is then opened afresh. */
  discardDraft: () => void;
}

/**
 * The planner screen's state and its rules over time: seeding settings from the diver profile,
 * following the measurement preference, and computing the plan 300 ms after the last change (at once
 * for the plan the screen opens on and for a whole plan brought into it).
 */
export function usePlanner({
  client = accountServiceClient,
  compute = computePlan,
  delayMs = RECOMPUTE_DELAY_MS,
  blocked = false,
  draftKey,
}: UsePlannerOptions = {}): PlannerController {
  const { isAuthenticated, token } = useAuth();
  const { measurementSystem, pressureUnit, isLoading: preferenceLoading } = useMeasurementPreference();
  // The draft is read once, when the screen opens, under the key it opened with.
  const [draft] = useState(() => (draftKey ? readDraft(draftKey) : null));
  const restored = draft !== null;
  const [state, dispatchRaw] = useReducer(plannerReducer, measurementSystem === "imperial", (imperial) =>
    draft ? stateFromDraft(draft, imperial) : initialPlannerState(imperial),
  );
  const stateRef = useRef(state);
  stateRef.current = state;

  // The unit follows a changed measurement preference. A restored draft keeps its own unit against
  // the preference that is still arriving after a reload.
  const lastSystem = useRef<string | null>(restored ? null : measurementSystem);
  useEffect(() => {
    if (lastSystem.current === null) {
      if (!preferenceLoading) lastSystem.current = measurementSystem;
      return;
    }
    if (lastSystem.current === measurementSystem) return;
    lastSystem.current = measurementSystem;
    dispatchRaw({ type: "setDepthUnit", unit: measurementSystem === "imperial" ? "feet" : "meters" });
  }, [measurementSystem, preferenceLoading]);

  // The draft is written a moment after the diver's last change, and at once when the screen goes
  // or the page is left. Changes the screen makes by itself (profile seeding, results) do not start
  // one, so a first visit keeps following the diver profile until the diver edits something.
  const edited = useRef(restored);
  const discarded = useRef(false);
  const dispatch = useCallback((action: PlannerAction) => {
    edited.current = true;
    dispatchRaw(action);
  }, []);
  const writeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const flush = useCallback(() => {
    clearTimeout(writeTimer.current);
    writeTimer.current = undefined;
    if (draftKey && edited.current && !discarded.current) writeDraft(draftKey, stateRef.current);
  }, [draftKey]);
  useEffect(() => {
    if (!draftKey || !edited.current || discarded.current) return;
    clearTimeout(writeTimer.current);
    writeTimer.current = setTimeout(flush, DRAFT_WRITE_DELAY_MS);
  }, [draftKey, flush, state.revision, state.loadedPlan, state.loadedInput]);
  useEffect(() => {
    window.addEventListener("pagehide", flush);
    return () => {
      window.removeEventListener("pagehide", flush);
      flush();
    };
  }, [flush]);
  const discardDraft = useCallback(() => {
    discarded.current = true;
    clearTimeout(writeTimer.current);
    if (draftKey) clearDraft(draftKey);
  }, [draftKey]);

  // Settings from the diver profile, on opening and whenever the token or the preference changes.
  useEffect(() => {
    // A restored draft carries the settings the diver had; the profile seeds only a new plan.
    if (restored || !isAuthenticated || !token) return;
    let current = true;
    const startedAt = stateRef.current.snapshotRevision;
    client.fetchDiverProfile(token).then(
      (profile) => {
        // A plan loaded meanwhile brought its own settings.
        if (!current || stateRef.current.snapshotRevision !== startedAt) return;
        dispatchRaw({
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
  }, [client, isAuthenticated, token, measurementSystem, restored]);

  // Recomputation: cleared at once when nothing can be computed (or a field is in error), else the
  // last state after a quiet period. The quiet period is for typing: the plan the screen opens on
  // and a whole plan brought into it (loaded, read from a file, handed over) are computed at once.
  const computeRef = useRef(compute);
  computeRef.current = compute;
  const settledSnapshot = useRef<number | null>(null);
  useEffect(() => {
    const { snapshotRevision } = stateRef.current;
    if (blocked || !isComputable(stateRef.current)) {
      settledSnapshot.current = snapshotRevision;
      if (stateRef.current.computed) dispatchRaw({ type: "setComputed", computed: null });
      return;
    }
    const wait = settledSnapshot.current === snapshotRevision ? delayMs : 0;
    const timer = setTimeout(() => {
      settledSnapshot.current = snapshotRevision;
      let computed: ComputedPlan | null;
      mark(COMPUTE_START_MARK);
      try {
        computed = computeRef.current(stateRef.current);
      } catch (error) {
        console.error("Failed to calculate dive plan:", error);
        computed = null;
      }
      mark(COMPUTE_END_MARK);
      dispatchRaw({ type: "setComputed", computed });
    }, wait);
    return () => clearTimeout(timer);
  }, [state.revision, delayMs, blocked]);

  const derived = deriveInputs(state);
  const result = state.computed?.result;
  const canSave = !blocked && !!result && result.isValid && result.errors.length === 0;
  const inputInvalid = blocked || Object.values(inputErrors(state)).some(Boolean);
  // Compared through the request a save would store, so every input that reaches it counts.
  const { loadedInput } = state;
  const inputsRevision = state.revision;
  const unsavedChanges = useMemo(
    () => loadedInput !== null && planInputKey(buildPlanInput(stateRef.current)) !== loadedInput,
    [loadedInput, inputsRevision],
  );
  return {
    state,
    dispatch,
    derived,
    pressureUnit,
    canSave,
    inputInvalid,
    token,
    unsavedChanges,
    discardDraft,
  };
}
