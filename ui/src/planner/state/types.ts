import type {
  BailoutConfig,
  DiveLevel,
  DivePlanInput,
  DivePlanResult,
  Environment,
  GasMix,
  PlannerSettings,
  SetpointConfig,
  Tank,
  TissueState,
} from "../../engine/engine";
import type { DepthUnit } from "../display";

export type CircuitType = "open" | "closed";

/** The engine request with the previous dive's own oxygen figures, which it carries when known. */
export type PlanRequest = DivePlanInput & { previousDiveCnsPercent?: number; previousDiveOtu?: number };

/** A dive computer's logged dive chosen as the previous dive. */
export interface LoggedDiveLink {
  name: string;
  /** When the logged dive ended (ISO date and time as the log gives it), when known. */
  endedAt: string | null;
}

export interface PreviousDiveState {
  /** The "This dive follows another" switch. */
  enabled: boolean;
  surfaceIntervalMinutes: number;
  /** The chosen earlier plan (id and name), or null. */
  planId: number | null;
  planName: string | null;
  /** The logged dive chosen instead of a saved plan, or null. */
  loggedDive: LoggedDiveLink | null;
  /** The earlier dive's final tissue state; null when none is loaded. */
  tissues: TissueState | null;
  /** The earlier plan's own CNS (%) and OTU, carried into this dive; null when not known. */
  cnsPercent: number | null;
  otu: number | null;
}

/**
 * A plan continued from a minute of a logged dive: the ascent the engine planned from there. Its
 * start depth, the tissues and the oxygen figures carried so far are those of `input` and stay
 * fixed; tanks, settings and the environment are edited as for any plan.
 */
export interface ReplanOrigin {
  /** The logged dive's name. */
  name: string;
  /** The minute of the logged dive the ascent starts at, when known. */
  minute: number | null;
  /** The engine's request for that ascent (start depth, tissues, CNS and OTU so far, no descent). */
  input: DivePlanInput;
}

/** What the frame hands over to open a plan continued from a logged dive. */
export interface ReplanHandoff {
  input: DivePlanInput;
  name: string;
  minute?: number;
}

/** What the frame hands over to make a logged dive the previous dive of the plan. */
export interface LoggedPreviousDive {
  name: string;
  finalTissueState: TissueState;
  cnsOxygenPercent: number;
  otuUnits: number;
  endedAt?: string;
}

export interface LoadedPlan {
  id: number | null;
  name: string | null;
  folderId: number | null;
}

export interface ExportState {
  diveName: string;
  printSections: Record<string, boolean>;
  shareLink: string | null;
}

export interface ShownDepth {
  text: string;
  meters: number;
}

/** Every input of a plan: what a saved plan restores and what a change recomputes. */
export interface PlannerInputs {
  circuitType: CircuitType;
  /** Single-level depth as shown in the depth field, in the depth unit. */
  depthText: string;
  /**
   * The exact metres a depth text stands for when that text is a rendering of them (after a change
   * of unit, or a loaded plan), so a depth is converted once and never re-read from a rounded text.
   * A typed text (not equal to `text`) is read in the depth unit instead.
   */
  shownDepth: ShownDepth | null;
  /** Single-level bottom time as typed, minutes. */
  bottomTimeText: string;
  /** Site altitude as typed, in the depth unit. */
  altitudeText: string;
  depthUnit: DepthUnit;
  /** Water type as chosen; altitude always follows the altitude text (capped at 4000 m). */
  environment: Environment;
  settings: PlannerSettings;
  /** Open-circuit cylinders, bottom tanks first. */
  tanks: Tank[];
  multiLevel: boolean;
  levels: DiveLevel[];
  setpoint: SetpointConfig;
  diluent: GasMix;
  diluentTank: Tank;
  o2Tank: Tank;
  metabolicRate: number;
  bailout: BailoutConfig;
  previousDive: PreviousDiveState;
  /** Set while the plan is an ascent continued from a logged dive. */
  replan: ReplanOrigin | null;
}

/** The latest computation and the request it answered. */
export interface ComputedPlan {
  input: DivePlanInput;
  result: DivePlanResult;
}

export interface PlannerState extends PlannerInputs {
  computed: ComputedPlan | null;
  loadedPlan: LoadedPlan;
  /** The request the open saved plan holds on the service (`planInputKey`), or null. */
  loadedInput: string | null;
  exportState: ExportState;
  /** Grows with every change of an input; the recomputation follows it. */
  revision: number;
  /** Grows with every loaded snapshot (a profile read started before it is dropped). */
  snapshotRevision: number;
}

/** Inputs a loaded plan replaces; absent fields stay as they are. */
export type PlannerSnapshot = Partial<PlannerInputs>;
