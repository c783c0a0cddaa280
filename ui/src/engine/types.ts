// Records exchanged with the engine (camelCase, metric units: metres, minutes, bar, surface
// litres, whole-percent fractions). The records the engine lists field by field are generated into
// ./generated/records.ts (as the engine writes them, and the form it reads where that differs);
// this file re-exports them and keeps what the interface adds: names it gives to parts of them,
// the form of a plan input the interface always sends, and the records still described by hand.
import type {
  BailoutResult,
  DivePlanResult,
  GasMix,
  GasMixInput,
  GasSwitch,
  PlanMessage,
  PlannerSettingsInput,
  PlanSegment,
  TissueState,
  Verdict,
  WrittenDivePlanInput,
} from "./generated/records";
import type { CalculateRockBottomArguments, CalculateSacArguments } from "./generated/calls";

export type * from "./generated/records";

export type WaterType = "salt" | "fresh" | (string & {});

/** A gas as the engine accepts it: only o2 is required, the rest is filled in. */
export type GasInput = GasMixInput;

/** The fields of a plan input the interface always sends. */
type SentPlanFields = "maxDepth" | "bottomTime" | "tanks" | "diverProfile";

/**
 * A plan input as the interface sends it: depth, time, tanks and settings always given (the
 * settings the diver changed, the engine's defaults for the rest), the other fields as the engine
 * writes them, each optional.
 */
export type DivePlanInput = Pick<WrittenDivePlanInput, "maxDepth" | "bottomTime" | "tanks"> &
  Partial<Omit<WrittenDivePlanInput, SentPlanFields>> & { diverProfile: PlannerSettingsInput };

/** A no-decompression limit: whole minutes, or unlimited (minutes null; shown as "∞"). */
export interface NoDecoLimit {
  unlimited: boolean;
  minutes: number | null;
  /** What the figure assumes (present on estimateNoDecoLimit results): state it beside the figure. */
  basis?: NoDecoBasis;
}

/**
 * Assumptions of a no-decompression figure. The gradient-factor tool: "closedForm", descent
 * "notCounted", no water vapour. The successive-dives tool: "tissueModel" (ZH-L16C), descent
 * "loadedBefore" (minutes left at depth after the descent) or "includedInTime", water vapour.
 * Both use GF High only.
 */
export interface NoDecoBasis {
  model: "closedForm" | "tissueModel";
  descent: "notCounted" | "loadedBefore" | "includedInTime";
  gradientFactor: number;
  waterVapour: boolean;
  /** m/min, when the descent is loaded. */
  descentSpeed?: number;
}

export type VerdictLevel = Verdict["level"];

export type PlanPhase = PlanSegment["type"];

// Rebreather loop.
// Calculators. `isValid` false means the input is incomplete or out of range: hide the result.
export type DepthUnit = "meters" | "feet";

export interface DepthFigure {
  isValid: boolean;
  meters: number;
  feet: number;
  metersText: string;
  feetText: string;
}

export interface BestMixResult {
  isValid: boolean;
  o2Percent: number;
  percentText: string;
  label: "hypoxic" | "air" | "ean" | "";
  eanNumber: number;
  labelText: string;
}

export type SacBand = "excellent" | "good" | "average" | "high";

export interface SacResult {
  isValid: boolean;
  litersPerMin: number;
  litersPerMinText: string;
  cubicFeetPerMin: number;
  cubicFeetPerMinText: string;
  band: SacBand | "";
  bandText: string;
}

export type SacInput = CalculateSacArguments;

export type RockBottomInput = CalculateRockBottomArguments;

export interface RockBottomResult {
  isValid: boolean;
  gasLiters: number;
  turnPressureBar: number;
  turnPressurePsi: number;
  ascentTime: number;
  gasLitersRounded: number;
  turnPressureBarRounded: number;
  turnPressurePsiRounded: number;
  ascentTimeText: string;
}

export type NitroxBlendError =
  | "targetPressureTooLow"
  | "targetO2TooLow"
  | "targetO2TooHigh"
  | "cannotAchieveWithCurrentGas"
  | "targetO2TooHighForAirTop"
  | "invalidParameters";

export interface NitroxBlendResult {
  o2ToAdd: number;
  pressureAfterO2: number;
  airToAdd: number;
  finalPressure: number;
  isValid: boolean;
  error: NitroxBlendError | null;
}

export type TrimixBlendError =
  | "targetPressureTooLow"
  | "gasPercentageExceeds100"
  | "cannotAchieveO2"
  | "cannotAchieveHe"
  | "cannotTopWithAir"
  | "invalidParameters";

export interface TrimixBlendResult {
  o2ToAdd: number;
  pressureAfterO2: number;
  heToAdd: number;
  pressureAfterHe: number;
  airToAdd: number;
  finalPressure: number;
  isValid: boolean;
  error: TrimixBlendError | null;
}

export type ConversionQuantity = "depth" | "temperature" | "pressure" | "volume" | "weight" | "speed";
export type ConversionDirection = "toImperial" | "toMetric";

export interface UnitConversion {
  isValid: boolean;
  value: number;
  text: string;
  error: string | null;
}

// Successive dives. Empty fields are null.
export interface SuccessiveDive {
  id: string;
  depth: number | null;
  duration: number | null;
  gas: GasMix;
}

export interface SurfaceIntervalEntry {
  id: string;
  minutes: number | null;
}

export type SuccessiveMode = "verify" | "suggest_interval" | "suggest_depth" | "suggest_time" | "incomplete";

export interface AnalyzedDive {
  diveNumber: number;
  depth: number;
  duration: number;
  gasName: string;
  ndlAvailable: NoDecoLimit;
  ndlUsed: number;
  isNoDeco: boolean;
  tissuesAfter: TissueState;
}

export interface SuccessiveSuggestion {
  type: "interval" | "depth" | "time";
  index: number;
  currentValue: number | null;
  /** null only for a time suggestion at a depth whose limit is unlimited. */
  rawValue: number | null;
  suggestedValue: number | null;
}

export interface SuccessiveDivesAnalysis {
  mode: SuccessiveMode;
  isFeasible: boolean;
  dives: AnalyzedDive[];
  /** Minutes used, by interval index; null for an interval that was not used. */
  intervals: (number | null)[];
  suggestions?: SuccessiveSuggestion[];
  errors: string[];
  warnings: string[];
  gfHighUsed: number;
  /** What every dive's ndlAvailable assumes. */
  ndlBasis: NoDecoBasis;
}

export interface SafetyMargin {
  percent: number;
  minimum: number;
}

export interface SafetyMargins {
  surfaceInterval: SafetyMargin;
  depth: SafetyMargin;
  time: SafetyMargin;
}

// Contingency plans, the worst-point bailout and plan files.

export interface ContingencyDeviations {
  extraDepth?: number;
  extraTime?: number;
  lostGas?: boolean;
  halfTime?: boolean;
}

export type ContingencyKind = "plan" | "deeper" | "longer" | "deeperLonger" | "lostGas" | "halfTime";

export interface ContingencyGas {
  tankId: string;
  tankName: string;
  gasName: string;
  gasUsed: number;
  gasAvailable: number;
  isAdequate: boolean;
}

export interface ContingencySummary {
  isValid: boolean;
  totalRuntime: number;
  totalDecoTime: number;
  /** 0 without stops. */
  firstStopDepth: number;
  cnsOxygenPercent: number;
  otuUnits: number;
  gas: ContingencyGas[];
  bailoutRuntime?: number;
  bailoutIsAdequate?: boolean;
}

export interface ContingencyVariant {
  kind: ContingencyKind;
  maxDepth: number;
  bottomTime: number;
  lostTankId?: string;
  lostTankName?: string;
  lostGasName?: string;
  input: DivePlanInput;
  result: DivePlanResult;
  summary: ContingencySummary;
}

export interface ContingencyResult {
  plan: ContingencyVariant;
  variants: ContingencyVariant[];
}

export interface BailoutPoint {
  levelIndex: number;
  levelMinutes: number;
  runTime: number;
  depth: number;
  isLevelEnd: boolean;
  isBottomEnd: boolean;
}

export interface WorstPointBailout {
  isAvailable: boolean;
  pointsEvaluated: number;
  messages: PlanMessage[];
  point?: BailoutPoint;
  bailout?: BailoutResult;
  totalLitersNeeded?: number;
}

export type PlanFileProblem =
  "not_a_plan" | "foreign_format" | "no_format_version" | "unsupported_format_version" | "no_input" | "invalid_input";

export interface PlanFileRead {
  isPlanFile: boolean;
  input?: DivePlanInput;
  problem?: string;
  problemCode?: PlanFileProblem;
}

// Dive computer logs and their replay (UDDF 3.x and Subsurface's XML log).

export type LogFormat = "uddf" | "subsurface" | "";

/** A gas of a log: the log's own reference and whole-percent fractions. */
export interface LoggedGas {
  id: string;
  name: string;
  o2: number;
  he: number;
}

/** One row of a log file's dive list. */
export interface LoggedDiveSummary {
  /** 1 for the file's first dive. */
  index: number;
  /** As the log gives it ("2026-05-01T09:12:00"); "" when absent. */
  dateTime: string;
  maxDepth: number;
  /** Minutes, the last sample's time. */
  duration: number;
  sampleCount: number;
  isValid: boolean;
  errors: PlanMessage[];
}

export interface LoggedDiveList {
  isValid: boolean;
  format: LogFormat;
  version: string;
  errors: PlanMessage[];
  dives: LoggedDiveSummary[];
}

export interface ReplayPoint {
  time: number;
  depth: number;
  gasId: string;
  gasName: string;
  /** Metres, under the gradient-factor line of the settings. */
  ceiling: number;
  ceilingViolated: boolean;
  /** Percent, the gradient factor the tissues reached at the point's depth. */
  gradientFactor: number;
  ppo2: number;
}

export interface CeilingViolation {
  startTime: number;
  endTime: number;
  /** Metres, the most the diver was above the ceiling. */
  maxExcess: number;
  deepestCeiling: number;
}

export interface ReplayTank {
  tankId: string;
  gasId: string;
  gasName: string;
  volume?: number;
  startPressure?: number;
  endPressure?: number;
  usedPressure?: number;
  usedLitres?: number;
}

export interface LoggedDiveReplay {
  isValid: boolean;
  errors: PlanMessage[];
  format: LogFormat;
  dive: number;
  dateTime: string;
  gases: LoggedGas[];
  points: ReplayPoint[];
  gasSwitches: GasSwitch[];
  ceilingViolations: CeilingViolation[];
  runtime: number;
  maxDepth: number;
  avgDepth: number;
  decoTime: number;
  firstStopDepth: number;
  maxGradientFactor: number;
  surfacingGradientFactor: number;
  maxPpo2: number;
  cnsOxygenPercent: number;
  otuUnits: number;
  finalTissueState?: TissueState;
  tanks: ReplayTank[];
}

/** A new ascent planned from a minute of a logged dive. */
export interface LoggedDiveReplan {
  isValid: boolean;
  errors: PlanMessage[];
  minute: number;
  depth: number;
  gasId: string;
  input?: DivePlanInput;
  plan?: DivePlanResult;
}
