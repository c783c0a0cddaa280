import { createGasMix, createTank, defaultPlannerSettings } from "../../engine/engine";
import type {
  BailoutConfig,
  DiveLevel,
  DivePlanInput,
  GasMix,
  PlannerSettings,
  SetpointConfig,
  Tank,
} from "../../engine/engine";
import type { DepthUnit } from "../display";
import { buildPlanInput, planInputKey } from "./request";
import { computedAltitude, convertAltitudeText, depthTextFromMeters, shownDepthMeters } from "./textRules";
import type {
  CircuitType,
  ComputedPlan,
  ExportState,
  LoadedPlan,
  PlannerInputs,
  PlannerSnapshot,
  PlannerState,
  PreviousDiveState,
} from "./types";

export type PlannerAction =
  | { type: "setCircuitType"; circuitType: CircuitType }
  | { type: "setDepthText"; text: string }
  | { type: "setBottomTimeText"; text: string }
  | { type: "setAltitudeText"; text: string }
  /** The unit buttons, the "Imperial Units" setting and a changed measurement preference. */
  | { type: "setDepthUnit"; unit: DepthUnit }
  | { type: "setWaterType"; waterType: "salt" | "fresh" }
  /** Settings panel and stress-factor edits; the two gas-switch rules exclude each other. */
  | { type: "updateSettings"; changes: Partial<PlannerSettings> }
  /** Replaces every setting (profile seeding). */
  | { type: "replaceSettings"; settings: PlannerSettings }
  | { type: "setTanks"; tanks: Tank[] }
  | { type: "toggleMultiLevel"; maxDepth: number; bottomTime: number; levelId: string }
  | { type: "setLevels"; levels: DiveLevel[] }
  | { type: "updateSetpoint"; changes: Partial<SetpointConfig> }
  /** A new diluent; the diluent tank takes its gas and the name Diluent (⟨gas name⟩). */
  | { type: "setDiluent"; diluent: GasMix }
  | { type: "setDiluentTank"; tank: Tank }
  | { type: "setO2Tank"; tank: Tank }
  | { type: "setMetabolicRate"; rate: number }
  | { type: "updateBailout"; changes: Partial<BailoutConfig> }
  | { type: "updatePreviousDive"; changes: Partial<PreviousDiveState> }
  /** A saved or shared plan's inputs; fields it does not hold stay as they are. */
  | { type: "loadSnapshot"; snapshot: PlannerSnapshot }
  /** Which plan is open; a plan that is not a saved one (id null) has nothing to compare with. */
  | { type: "setLoadedPlan"; loadedPlan: LoadedPlan }
  /** The open saved plan now holds `input` on the service (its current request when absent). */
  | { type: "markSaved"; input?: DivePlanInput }
  | { type: "updateExportState"; changes: Partial<ExportState> }
  | { type: "setComputed"; computed: ComputedPlan | null }
  /**
   * Replaces the whole plan (a plan continued from a logged dive, or one after a logged dive): the
   * inputs given, no saved plan open, nothing computed or exported yet.
   */
  | { type: "startPlan"; inputs: PlannerInputs };

/** The initial inputs of a new planner screen. */
export function initialPlannerInputs(imperial: boolean): PlannerInputs {
  const diluent = createGasMix(21, 0, true, false);
  const oxygen = createGasMix(100, 0, false, false);
  return {
    circuitType: "open",
    depthText: "",
    shownDepth: null,
    bottomTimeText: "",
    altitudeText: "",
    depthUnit: imperial ? "feet" : "meters",
    environment: { waterType: "salt", altitude: 0 },
    settings: { ...defaultPlannerSettings(), useImperial: imperial },
    tanks: [],
    multiLevel: false,
    levels: [],
    setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 0 },
    diluent,
    diluentTank: createTank(diluent, 3, 200, 50, "Diluent"),
    o2Tank: createTank(oxygen, 3, 200, 50, "O₂ Supply"),
    metabolicRate: 0.85,
    bailout: { enabled: false, bailoutTanks: [], stressFactor: 2 },
    previousDive: {
      enabled: false,
      surfaceIntervalMinutes: 60,
      planId: null,
      planName: null,
      loggedDive: null,
      tissues: null,
      cnsPercent: null,
      otu: null,
    },
    replan: null,
  };
}

export function initialPlannerState(imperial: boolean): PlannerState {
  return {
    ...initialPlannerInputs(imperial),
    computed: null,
    loadedPlan: { id: null, name: null, folderId: null },
    loadedInput: null,
    exportState: { diveName: "", printSections: {}, shareLink: null },
    revision: 0,
    snapshotRevision: 0,
  };
}

function withAltitude(state: PlannerState): PlannerState {
  const altitude = computedAltitude(state.altitudeText, state.depthUnit);
  if (altitude === state.environment.altitude) return state;
  return { ...state, environment: { ...state.environment, altitude } };
}

function switchUnit(state: PlannerState, unit: DepthUnit): PlannerState {
  const settings =
    state.settings.useImperial === (unit === "feet")
      ? state.settings
      : {
          ...state.settings,
          useImperial: unit === "feet",
        };
  if (unit === state.depthUnit) return settings === state.settings ? state : { ...state, settings };
  // Only the texts change: the depth and the altitude stay the metres they were.
  const meters = shownDepthMeters(state);
  const depthText = meters === null ? state.depthText : depthTextFromMeters(meters, unit);
  return {
    ...state,
    depthText,
    shownDepth: meters === null ? null : { text: depthText, meters },
    altitudeText: convertAltitudeText(state.altitudeText, state.depthUnit, unit),
    depthUnit: unit,
    settings,
  };
}

function updateSettings(settings: PlannerSettings, changes: Partial<PlannerSettings>): PlannerSettings {
  const next = { ...settings, ...changes };
  if (changes.switchDecoGasOnMod !== undefined) next.switchDecoGasAtFirstStop = !changes.switchDecoGasOnMod;
  else if (changes.switchDecoGasAtFirstStop !== undefined) next.switchDecoGasOnMod = !changes.switchDecoGasAtFirstStop;
  return next;
}

/** What an ascent continued from a logged dive keeps fixed: its start, profile, circuit and carried dive. */
const FIXED_IN_REPLAN: ReadonlySet<PlannerAction["type"]> = new Set([
  "setCircuitType",
  "setDepthText",
  "setBottomTimeText",
  "toggleMultiLevel",
  "setLevels",
  "updatePreviousDive",
]);

function reduceInputs(state: PlannerState, action: PlannerAction): PlannerState {
  if (state.replan && FIXED_IN_REPLAN.has(action.type)) return state;
  switch (action.type) {
    case "setCircuitType":
      return { ...state, circuitType: action.circuitType };
    case "setDepthText":
      return { ...state, depthText: action.text, shownDepth: null };
    case "setBottomTimeText":
      return { ...state, bottomTimeText: action.text };
    case "setAltitudeText":
      return withAltitude({ ...state, altitudeText: action.text });
    case "setDepthUnit":
      return switchUnit(state, action.unit);
    case "setWaterType":
      return { ...state, environment: { ...state.environment, waterType: action.waterType } };
    case "updateSettings": {
      const next = { ...state, settings: updateSettings(state.settings, action.changes) };
      if (action.changes.useImperial !== undefined && action.changes.useImperial !== state.settings.useImperial)
        return switchUnit(next, action.changes.useImperial ? "feet" : "meters");
      return next;
    }
    case "replaceSettings":
      return { ...state, settings: action.settings };
    case "setTanks":
      return { ...state, tanks: action.tanks };
    case "toggleMultiLevel": {
      if (state.multiLevel) return { ...state, multiLevel: false };
      const levels =
        action.maxDepth > 0 && action.bottomTime > 0
          ? [{ id: action.levelId, depth: action.maxDepth, duration: action.bottomTime, order: 0 }]
          : state.levels;
      return { ...state, multiLevel: true, levels };
    }
    case "setLevels":
      return { ...state, levels: action.levels };
    case "updateSetpoint":
      return { ...state, setpoint: { ...state.setpoint, ...action.changes } };
    case "setDiluent":
      return {
        ...state,
        diluent: action.diluent,
        diluentTank: { ...state.diluentTank, gas: action.diluent, name: `Diluent (${action.diluent.name})` },
      };
    case "setDiluentTank":
      return { ...state, diluentTank: action.tank };
    case "setO2Tank":
      return { ...state, o2Tank: action.tank };
    case "setMetabolicRate":
      return { ...state, metabolicRate: action.rate };
    case "updateBailout":
      return { ...state, bailout: { ...state.bailout, ...action.changes } };
    case "updatePreviousDive":
      return { ...state, previousDive: { ...state.previousDive, ...action.changes } };
    case "loadSnapshot": {
      const { environment, ...rest } = action.snapshot;
      // The snapshot's environment is taken as it is (its altitude is exact, not re-read from text).
      return {
        ...state,
        ...rest,
        environment: environment ? { ...environment } : state.environment,
        snapshotRevision: state.snapshotRevision + 1,
      };
    }
    default:
      return state;
  }
}

/**
 * The planner screen's state. Actions that change an input raise `revision`, which the
 * recomputation follows; the computed plan, the loaded-plan identity and the export state do not.
 */
export function plannerReducer(state: PlannerState, action: PlannerAction): PlannerState {
  switch (action.type) {
    case "setComputed":
      return { ...state, computed: action.computed };
    case "setLoadedPlan":
      return {
        ...state,
        loadedPlan: action.loadedPlan,
        loadedInput: action.loadedPlan.id === null ? null : state.loadedInput,
      };
    case "markSaved":
      if (state.loadedPlan.id === null) return state;
      return { ...state, loadedInput: planInputKey(action.input ?? buildPlanInput(state)) };
    case "updateExportState":
      return { ...state, exportState: { ...state.exportState, ...action.changes } };
    case "startPlan": {
      return {
        ...state,
        ...action.inputs,
        computed: null,
        loadedPlan: { id: null, name: null, folderId: null },
        loadedInput: null,
        exportState: { diveName: "", printSections: {}, shareLink: null },
        revision: state.revision + 1,
        snapshotRevision: state.snapshotRevision + 1,
      };
    }
    default: {
      const next = reduceInputs(state, action);
      return next === state ? state : { ...next, revision: state.revision + 1 };
    }
  }
}
