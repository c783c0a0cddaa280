// Records exchanged with the engine, as its JSON writes and reads them (camelCase, metric units:
// metres, minutes, bar, surface litres, whole-percent fractions).

export type WaterType = "salt" | "fresh" | (string & {});

export interface Environment {
  waterType: WaterType;
  altitude: number;
}

export interface GasMix {
  id: string;
  name: string;
  o2: number;
  he: number;
  n2: number;
  isBottomGas: boolean;
  isDecoGas: boolean;
  mod: number;
  minDepth: number;
}

/** A gas as the engine accepts it: only o2 is required, the rest is filled in. */
export type GasInput = Partial<GasMix> & { o2: number };

export interface TissueState {
  n2: number[];
  he: number[];
}

export interface GasSafety {
  isSafe: boolean;
  ppo2: number;
  isHypoxic: boolean;
  isHyperoxic: boolean;
  warnings: string[];
}

export interface GasColor {
  colorClass: string;
  color: string;
}

export interface GasPreset {
  name: string;
  o2: number;
  he: number;
}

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

export interface PlannerSettings {
  sacRate: number;
  decoSacRate: number;
  gfLow: number;
  gfHigh: number;
  activePpo2: number;
  decoPpo2: number;
  descentSpeed: number;
  ascentSpeed: number;
  ascentSpeedBetweenDecoStops: number;
  lastStopDepth: number;
  decoStopsDistance: number;
  gasSwitchDuration: number;
  switchDecoGasOnMod: boolean;
  switchDecoGasAtFirstStop: boolean;
  roundStopsToMinutes: boolean;
  descentIncludedInBottomTime: boolean;
  emergencyAnalysisEnabled: boolean;
  emergencyStressFactor: number;
  useImperial: boolean;
}

export interface DiveLevel {
  id: string;
  depth: number;
  duration: number;
  order: number;
  gasId?: string;
}

export interface Tank {
  id: string;
  name: string;
  gas: GasMix;
  volume: number;
  startPressure: number;
  endPressure: number;
  reservePressure: number;
  gasUsed: number;
  gasAvailable: number;
}

export interface TankUsage {
  tankId: string;
  tankName: string;
  gasName: string;
  gasUsed: number;
  gasAvailable: number;
  remaining: number;
  percentUsed: number;
  isAdequate: boolean;
  reserveGas: number;
  /** Integer %, the tank's remaining content with the reserve counted as remaining; 0 when negative. */
  percentRemaining: number;
  /** Integer litres, max(0, remaining − reserve). */
  remainingAboveReserve: number;
}

/** The named figures of a message (see the list of codes in engine/include/vodozor/messages.hpp). */
export type MessageParams = Record<string, number | string>;

export interface PlanMessage {
  type: "error" | "warning";
  code: string;
  message: string;
  details?: string;
  /** Always present; {} when the message has no figures. Translate by code with these. */
  params: MessageParams;
}

export type VerdictLevel = "fine" | "caution" | "danger";

export interface VerdictReason {
  code: string;
  level: "caution" | "danger";
  message: string;
  params: MessageParams;
}

/** The engine's judgement of a finished plan: level of the worst reason ("fine" without any), reasons worst first. */
export interface Verdict {
  level: VerdictLevel;
  reasons: VerdictReason[];
}

export type PlanPhase = "descent" | "bottom" | "ascent" | "deco_stop" | "safety_stop" | "gas_switch";

export interface PlanSegment {
  startTime: number;
  endTime: number;
  startDepth: number;
  endDepth: number;
  gasId: string;
  gasName: string;
  type: PlanPhase;
  gasConsumed: number;
  avgDepth: number;
  /** Rebreather only: the set value (the loop may hold more, see ppo2). */
  setpoint?: number;
  equivalentO2?: number;
  /** "gas_switch" only: the gas switched to (gasId/gasName are the gas breathed during the switch). */
  toGasId?: string;
  toGasName?: string;
  /** Bar, highest ppO2 breathed during the segment (rebreather: the loop's real ppO2). */
  ppo2: number;
}

export interface DecoStop {
  depth: number;
  duration: number;
  gasId: string;
  gasName: string;
  runTime: number;
}

export interface GasSwitch {
  depth: number;
  time: number;
  fromGasId: string;
  fromGasName: string;
  toGasId: string;
  toGasName: string;
}

export interface ProfilePoint {
  time: number;
  depth: number;
  gasId: string;
  phase: PlanPhase;
  ceilingDepth: number;
  setpoint?: number;
  /** Bar, ppO2 breathed at the point (rebreather: the loop's real ppO2). */
  ppo2: number;
}

export interface EmergencySegment {
  fromDepth: number;
  toDepth: number;
  duration: number;
  gasId: string;
  gasName: string;
  gasConsumed: number;
  type: string;
}

export interface EmergencyTankStatus {
  tankId: string;
  tankName: string;
  gasName: string;
  normalUsage: number;
  emergencyUsage: number;
  totalNeeded: number;
  available: number;
  remaining: number;
  isAdequate: boolean;
  margin: number;
  status: "adequate" | "marginal" | "insufficient";
}

export interface EmergencyAnalysis {
  isEnabled: boolean;
  totalGasNeeded: number;
  segments: EmergencySegment[];
  /** Minutes on shared bottom gas, up to the first gas switch. */
  emergencyAscentTime: number;
  tankStatus: EmergencyTankStatus[];
  isAdequate: boolean;
  /** The overall state the panel shows. */
  status: "adequate" | "marginal" | "insufficient";
  /** Bar (integer); absent when the plan has no bottom tanks. */
  turnPressure?: number | null;
  /** false when turnPressure is at or above the bottom tanks' lowest fill pressure: "not reachable". */
  turnPressureReachable: boolean;
  /** Minutes, the whole emergency ascent (the sum of the segments' durations). */
  ascentTime: number;
}

export interface SetpointConfig {
  lowSetpoint: number;
  highSetpoint: number;
  switchDepth: number;
}

export interface CcrConfig {
  setpoint: SetpointConfig;
  diluent?: GasMix;
  diluentTank: Tank;
  o2Tank: Tank;
  metabolicRate: number;
}

export interface CcrMetrics {
  equivalentO2AtMaxDepth: number;
  totalO2Consumed: number;
  diluentName: string;
  lowSetpoint: number;
  highSetpoint: number;
}

export interface BailoutConfig {
  enabled: boolean;
  bailoutTanks: Tank[];
  stressFactor: number;
}

export interface BailoutGasRequirement {
  tankId: string;
  tankName: string;
  gasName: string;
  litersNeeded: number;
  /** Usable litres, unrounded: round where shown. */
  litersAvailable: number;
  isAdequate: boolean;
}

export interface BailoutResult {
  isAdequate: boolean;
  /** "adequate" when adequate, otherwise "insufficient". */
  status: "adequate" | "marginal" | "insufficient";
  ocPlanResult?: DivePlanResult;
  gasRequirements: BailoutGasRequirement[];
  warnings: PlanMessage[];
  totalBailoutRuntime: number;
  totalBailoutDecoTime: number;
}

export interface DivePlanInput {
  maxDepth: number;
  bottomTime: number;
  levels?: DiveLevel[];
  tanks: Tank[];
  diverProfile: Partial<PlannerSettings>;
  environment?: Environment;
  circuitType?: "open" | "closed";
  ccrConfig?: CcrConfig;
  bailoutConfig?: BailoutConfig;
  previousDiveTissues?: TissueState;
  surfaceIntervalMinutes?: number;
  /** The previous dive's own CNS (%) and OTU, carried over surfaceIntervalMinutes. */
  previousDiveCnsPercent?: number;
  previousDiveOtu?: number;
  skipDescent?: boolean;
}

export interface DivePlanResult {
  isValid: boolean;
  errors: PlanMessage[];
  warnings: PlanMessage[];
  segments: PlanSegment[];
  decoStops: DecoStop[];
  gasSwitches: GasSwitch[];
  profilePoints: ProfilePoint[];
  totalRuntime: number;
  /** Stop minutes plus the switch minutes spent at stops. */
  totalDecoTime: number;
  /** Minutes at stops alone (the sum of the table's stop rows). */
  decoStopTime: number;
  /** Switch minutes counted in totalDecoTime. */
  decoSwitchTime: number;
  totalBottomTime: number;
  maxDepth: number;
  avgDepth: number;
  tankConsumption: TankUsage[];
  totalGasUsed: number;
  /** This dive's own CNS (%) and OTU. */
  cnsOxygenPercent: number;
  otuUnits: number;
  /** Carried from the previous dive (CNS decayed with a 90-minute half time; OTU the day's dose). */
  residualCnsPercent: number;
  residualOtu: number;
  /** Residual plus this dive. */
  totalCnsPercent: number;
  totalOtu: number;
  maxPpo2: number;
  maxBottomPpo2: number;
  maxDecoPpo2: number;
  maxEnd: number;
  maxGasDensity: number;
  tissueStateAtMaxDepth?: TissueState;
  finalTissueState?: TissueState;
  emergencyAnalysis?: EmergencyAnalysis;
  circuitType?: "closed";
  ccrMetrics?: CcrMetrics;
  bailoutResult?: BailoutResult;
  verdict: Verdict;
}

// Rebreather loop.
export interface LoopComposition {
  o2: number;
  he: number;
  n2: number;
}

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

export interface SacInput {
  tankVolume: number | null;
  volumeUnit?: "liters" | "cuft";
  startPressure: number | null;
  endPressure: number | null;
  pressureUnit?: "bar" | "psi";
  averageDepth: number | null;
  depthUnit?: DepthUnit;
  diveTime: number | null;
  environment?: Environment;
}

export interface RockBottomInput {
  maxDepth: number | null;
  depthUnit?: DepthUnit;
  tankVolume: number | null;
  sacRate: number | null;
  shareAir?: boolean;
  stressFactor?: number;
  ascentRate: number | null;
  ascentRateUnit?: "mpm" | "fpm";
  safetyStop?: boolean;
  stopDepth?: number | null;
  stopDuration?: number | null;
  environment?: Environment;
}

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
