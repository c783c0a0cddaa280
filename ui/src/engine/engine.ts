// Typed access to the WebAssembly engine. The module is loaded once at boot (loadEngine in
// ./load.ts for the application, loadEngineWith for tests and other hosts); afterwards every
// function here is synchronous, as the engine itself is.
//
// A call whose arguments the engine refuses (wrong type, missing, out of range) throws an
// EngineError carrying the engine's code and message; results that describe a problem (a plan's
// errors, a calculator's isValid false, a blend's error code) are returned as values.
import type {
  BailoutConfig,
  BailoutResult,
  BestMixResult,
  CcrConfig,
  ContingencyDeviations,
  ContingencyResult,
  ConversionDirection,
  ConversionQuantity,
  DepthFigure,
  DepthUnit,
  DivePlanInput,
  DivePlanResult,
  EmergencyAnalysis,
  Environment,
  GasColor,
  GasInput,
  GasMix,
  GasPreset,
  GasSafety,
  LoggedDiveList,
  LoggedDiveReplan,
  LoggedDiveReplay,
  LoopComposition,
  NitroxBlendResult,
  NoDecoLimit,
  PlanFileRead,
  PlannerSettings,
  RockBottomInput,
  RockBottomResult,
  SacInput,
  SacResult,
  SafetyMargins,
  SetpointConfig,
  SuccessiveDive,
  SuccessiveDivesAnalysis,
  SurfaceIntervalEntry,
  Tank,
  TissueState,
  TrimixBlendResult,
  UnitConversion,
  WorstPointBailout,
} from "./types";

export type * from "./types";

/** The module built by engine/wasm/build.sh. */
export interface EngineModule {
  call(name: string, argumentsJson: string): string;
  functionNames(): string;
  /** The display formatting, answered as text without a JSON round trip (modules built since it exists). */
  formatDisplayFixed?(value: number, decimals: number): string;
  formatDisplayTrimmed?(value: number, decimals: number): string;
}

export interface EngineModuleOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}

export type EngineFactory = (options?: EngineModuleOptions) => Promise<EngineModule>;

export class EngineError extends Error {
  readonly code: string;
  readonly functionName: string;
  constructor(functionName: string, code: string, message: string) {
    super(`${functionName}: ${message}`);
    this.name = "EngineError";
    this.code = code;
    this.functionName = functionName;
  }
}

let engine: EngineModule | null = null;
let loading: Promise<void> | null = null;

/** Loads the module once; later calls return the same promise. */
export function loadEngineWith(factory: EngineFactory, options: EngineModuleOptions = {}): Promise<void> {
  if (!loading) {
    loading = factory(options).then(
      (module) => {
        engine = module;
      },
      (error: unknown) => {
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}

/**
 * Resolves once the load under way has finished, whether the engine came or not (at once when no
 * load was started): screens that compute wait for it before they are drawn.
 */
export function engineSettled(): Promise<void> {
  const settle = () => undefined;
  return loading ? loading.then(settle, settle) : Promise.resolve();
}

/** Whether no load is under way any more (or none was started). */
export function isEngineSettled(): boolean {
  return engine !== null || loading === null;
}

export function isEngineLoaded(): boolean {
  return engine !== null;
}

function isFailure(value: unknown): value is { error: { code: string; message: string } } {
  if (typeof value !== "object" || value === null || !("error" in value)) return false;
  const error = (value as { error: unknown }).error;
  return typeof error === "object" && error !== null && "code" in error;
}

/** Calls an engine function by name with its named arguments. */
export function callEngine<T>(name: string, args: object = {}): T {
  if (!engine) throw new EngineError(name, "not_loaded", "the engine is not loaded yet");
  const result: unknown = JSON.parse(engine.call(name, JSON.stringify(args)));
  if (isFailure(result)) throw new EngineError(name, result.error.code, result.error.message);
  return result as T;
}

export function engineFunctionNames(): string[] {
  if (!engine) throw new EngineError("functionNames", "not_loaded", "the engine is not loaded yet");
  return JSON.parse(engine.functionNames()) as string[];
}

// Environment and units.
export const surfacePressure = (altitude: number) => callEngine<number>("surfacePressure", { altitude });
export const waterPressureFactor = (waterType: string) => callEngine<number>("waterPressureFactor", { waterType });
export const depthToPressure = (depth: number, surface?: number, factor?: number) =>
  callEngine<number>("depthToPressure", { depth, surface, factor });
export const pressureToDepth = (pressure: number, surface?: number, factor?: number) =>
  callEngine<number>("pressureToDepth", { pressure, surface, factor });
export const inspiredInertPressure = (fraction: number, ambient: number) =>
  callEngine<number>("inspiredInertPressure", { fraction, ambient });
export const metersToFeet = (meters: number) => callEngine<number>("metersToFeet", { meters });
export const feetToMeters = (feet: number) => callEngine<number>("feetToMeters", { feet });
export const barToPsi = (bar: number) => callEngine<number>("barToPsi", { bar });
export const psiToBar = (psi: number) => callEngine<number>("psiToBar", { psi });

// Gases.
export const createGasMix = (o2: number, he: number, isBottomGas: boolean, isDecoGas: boolean, maxPpo2?: number) =>
  callEngine<GasMix>("createGasMix", { o2, he, isBottomGas, isDecoGas, maxPpo2 });
export const gasMixName = (o2: number, he: number) => callEngine<string>("gasMixName", { o2, he });
export const maxOperatingDepth = (o2: number, maxPpo2?: number) =>
  callEngine<number>("maxOperatingDepth", { o2, maxPpo2 });
export const minimumOperatingDepth = (o2: number, minPpo2?: number) =>
  callEngine<number>("minimumOperatingDepth", { o2, minPpo2 });
export const partialPressureO2 = (o2: number, depth: number) => callEngine<number>("partialPressureO2", { o2, depth });
export const equivalentNarcoticDepth = (depth: number, gas: GasInput) =>
  callEngine<number>("equivalentNarcoticDepth", { depth, gas });
export const gasDensity = (gas: GasInput, depth: number) => callEngine<number>("gasDensity", { gas, depth });
export const checkGasSafety = (gas: GasInput, depth: number, maxPpo2?: number) =>
  callEngine<GasSafety>("checkGasSafety", { gas, depth, maxPpo2 });
export const selectDecoGas = (gases: GasInput[], depth: number, maxPpo2?: number) =>
  callEngine<GasMix | null>("selectDecoGas", { gases, depth, maxPpo2 });
export const gasColor = (gas: GasInput) => callEngine<GasColor>("gasColor", { gas });
export const gasPresets = () => callEngine<GasPreset[]>("gasPresets");

// Tissue model.
export const createTissueState = (environment?: Environment) =>
  callEngine<TissueState>("createTissueState", { environment });
export const loadConstantDepth = (
  state: TissueState,
  depth: number,
  minutes: number,
  gas: GasInput,
  environment?: Environment,
) => callEngine<TissueState>("loadConstantDepth", { state, depth, minutes, gas, environment });
export const loadDepthChange = (
  state: TissueState,
  fromDepth: number,
  toDepth: number,
  rate: number,
  gas: GasInput,
  environment?: Environment,
) => callEngine<TissueState>("loadDepthChange", { state, fromDepth, toDepth, rate, gas, environment });
export const applySurfaceInterval = (state: TissueState, minutes: number, environment?: Environment) =>
  callEngine<TissueState>("applySurfaceInterval", { state, minutes, environment });
export const ceilingDepth = (state: TissueState, gf: number, environment?: Environment) =>
  callEngine<number>("ceilingDepth", { state, gf, environment });
export const isNoDeco = (state: TissueState, gf: number, environment?: Environment) =>
  callEngine<boolean>("isNoDeco", { state, gf, environment });
export const firstStopDepth = (state: TissueState, gf: number, step: number, environment?: Environment) =>
  callEngine<number>("firstStopDepth", { state, gf, step, environment });
export const gradientFactorAtDepth = (depth: number, firstStop: number, gfLow: number, gfHigh: number) =>
  callEngine<number>("gradientFactorAtDepth", { depth, firstStop, gfLow, gfHigh });
export const stopDepths = (from: number, to: number, step: number) =>
  callEngine<number[]>("stopDepths", { from, to, step });
export const stopTimeToClear = (
  state: TissueState,
  stopDepth: number,
  nextDepth: number,
  gas: GasInput,
  gf: number,
  environment?: Environment,
) => callEngine<number>("stopTimeToClear", { state, stopDepth, nextDepth, gas, gf, environment });
export const noDecoLimit = (state: TissueState, depth: number, gas: GasInput, gf: number, environment?: Environment) =>
  callEngine<NoDecoLimit>("noDecoLimit", { state, depth, gas, gf, environment });

// Plans, tanks, oxygen, emergency.
export const calculateDivePlan = (input: DivePlanInput) => callEngine<DivePlanResult>("calculateDivePlan", { input });
export const defaultPlannerSettings = () => callEngine<PlannerSettings>("defaultPlannerSettings");
export const createTank = (
  gas: GasInput,
  volume: number,
  startPressure: number,
  reservePressure?: number,
  name?: string,
) => callEngine<Tank>("createTank", { gas, volume, startPressure, reservePressure, name });
export const gasVolumeUsed = (sac: number, minutes: number, depth: number) =>
  callEngine<number>("gasVolumeUsed", { sac, minutes, depth });
export const allocateTankConsumption = (tanks: Tank[], booked: number[], gas: GasInput, litres: number) =>
  callEngine<number[]>("allocateTankConsumption", { tanks, booked, gas, litres });
export const cnsPercentPerMinute = (ppo2: number) => callEngine<number>("cnsPercentPerMinute", { ppo2 });
export const accumulateCns = (ppo2: number, minutes: number, total?: number) =>
  callEngine<number>("accumulateCns", { ppo2, minutes, total });
export const accumulateOtu = (ppo2: number, minutes: number, total?: number) =>
  callEngine<number>("accumulateOtu", { ppo2, minutes, total });
export const calculateEmergencyAnalysis = (plan: DivePlanResult, tanks: Tank[], settings: Partial<PlannerSettings>) =>
  callEngine<EmergencyAnalysis>("calculateEmergencyAnalysis", { plan, tanks, settings });
export const turnPressure = (totalGasNeeded: number, bottomVolume: number, minReservePressure?: number) =>
  callEngine<number>("turnPressure", { totalGasNeeded, bottomVolume, minReservePressure });

// Rebreather.
export const setpointAtDepth = (depth: number, setpoints: SetpointConfig, descending: boolean) =>
  callEngine<number>("setpointAtDepth", { depth, setpoints, descending });
export const loopGasComposition = (depth: number, setpoint: number, diluent: GasInput, environment?: Environment) =>
  callEngine<LoopComposition>("loopGasComposition", { depth, setpoint, diluent, environment });
export const equivalentLoopGas = (depth: number, setpoint: number, diluent: GasInput, environment?: Environment) =>
  callEngine<GasMix>("equivalentLoopGas", { depth, setpoint, diluent, environment });
export const loopPpo2 = (depth: number, setpoint: number, diluent: GasInput, environment?: Environment) =>
  callEngine<number>("loopPpo2", { depth, setpoint, diluent, environment });
export const metabolicOxygen = (metabolicRate: number, minutes: number) =>
  callEngine<number>("metabolicOxygen", { metabolicRate, minutes });
export const descentDiluent = (fromDepth: number, toDepth: number, environment?: Environment) =>
  callEngine<number>("descentDiluent", { fromDepth, toDepth, environment });
export const calculateCCRDivePlan = (input: DivePlanInput & { ccrConfig: CcrConfig }) =>
  callEngine<DivePlanResult>("calculateCCRDivePlan", { input });
export const calculateBailoutPlan = (
  result: DivePlanResult,
  bailoutConfig: BailoutConfig,
  settings?: Partial<PlannerSettings>,
  environment?: Environment,
  failureDepth?: number,
) => callEngine<BailoutResult>("calculateBailoutPlan", { result, bailoutConfig, settings, environment, failureDepth });

// Contingency plans (each variant planned in full), the worst-point bailout, plan files.
export const calculatePlanWithBailout = (input: DivePlanInput) =>
  callEngine<DivePlanResult>("calculatePlanWithBailout", { input });
export const calculateContingencies = (input: DivePlanInput, deviations?: ContingencyDeviations) =>
  callEngine<ContingencyResult>("calculateContingencies", { input, deviations });
export const calculateWorstPointBailout = (input: DivePlanInput) =>
  callEngine<WorstPointBailout>("calculateWorstPointBailout", { input });
/** Reads a plan file (or a bare plan input); a refused file comes back with its problem. */
export const readPlanFile = (file: unknown) => callEngine<PlanFileRead>("readPlanFile", { file });

// Calculators and display formatting (halves away from zero on the exact binary value). The module
// formats directly, without JSON, what the call entries accept (a finite value, whole decimals
// 0–20); anything else goes to the call entry, which refuses it with the engine's error.
const directFormat = (value: number, decimals: number) =>
  Number.isFinite(value) && Number.isInteger(decimals) && decimals >= 0 && decimals <= 20;
export const formatDisplayFixed = (value: number, decimals: number): string =>
  engine?.formatDisplayFixed && directFormat(value, decimals)
    ? engine.formatDisplayFixed(value, decimals)
    : callEngine<string>("formatDisplayFixed", { value, decimals });
export const formatDisplayTrimmed = (value: number, decimals: number): string =>
  engine?.formatDisplayTrimmed && directFormat(value, decimals)
    ? engine.formatDisplayTrimmed(value, decimals)
    : callEngine<string>("formatDisplayTrimmed", { value, decimals });
export const calculateMod = (o2: number | null, ppo2: number | null, environment?: Environment) =>
  callEngine<DepthFigure>("calculateMod", { o2, ppo2, environment });
export const calculateBestMix = (
  depth: number | null,
  depthUnit: DepthUnit,
  ppo2: number | null,
  environment?: Environment,
) => callEngine<BestMixResult>("calculateBestMix", { depth, depthUnit, ppo2, environment });
export const calculateEad = (
  depth: number | null,
  depthUnit: DepthUnit,
  o2: number | null,
  environment?: Environment,
) => callEngine<DepthFigure>("calculateEad", { depth, depthUnit, o2, environment });
export const calculateEnd = (
  depth: number | null,
  depthUnit: DepthUnit,
  o2: number | null,
  he: number | null,
  oxygenNarcotic: boolean,
  environment?: Environment,
) => callEngine<DepthFigure>("calculateEnd", { depth, depthUnit, o2, he, oxygenNarcotic, environment });
export const calculateSac = (input: SacInput) => callEngine<SacResult>("calculateSac", input);
export const calculateRockBottom = (input: RockBottomInput) =>
  callEngine<RockBottomResult>("calculateRockBottom", input);
export const computeNitroxBlend = (
  currentPressure: number,
  currentO2: number,
  targetPressure: number,
  targetO2: number,
) => callEngine<NitroxBlendResult>("computeNitroxBlend", { currentPressure, currentO2, targetPressure, targetO2 });
export const computeTrimixBlend = (
  currentPressure: number,
  currentO2: number,
  currentHe: number,
  targetPressure: number,
  targetO2: number,
  targetHe: number,
) =>
  callEngine<TrimixBlendResult>("computeTrimixBlend", {
    currentPressure,
    currentO2,
    currentHe,
    targetPressure,
    targetO2,
    targetHe,
  });
export const blendErrorMessage = (code: string) => callEngine<string>("blendErrorMessage", { code });
export const convertUnit = (quantity: ConversionQuantity, direction: ConversionDirection, value: number) =>
  callEngine<UnitConversion>("convertUnit", { quantity, direction, value });

/** null when there is no result (depth 0 or less). */
export const estimateNoDecoLimit = (depth: number | null, gfHigh: number, o2: number, environment?: Environment) =>
  callEngine<NoDecoLimit | null>("estimateNoDecoLimit", { depth, gfHigh, o2, environment });

// Successive dives.
export const analyzeSuccessiveDives = (
  dives: SuccessiveDive[],
  intervals: SurfaceIntervalEntry[],
  settings?: Partial<PlannerSettings>,
  environment?: Environment,
) => callEngine<SuccessiveDivesAnalysis>("analyzeSuccessiveDives", { dives, intervals, settings, environment });
export const diveLimit = (
  state: TissueState,
  depth: number,
  gas: GasInput,
  settings?: Partial<PlannerSettings>,
  environment?: Environment,
) => callEngine<NoDecoLimit>("diveLimit", { state, depth, gas, settings, environment });
export const timeAtDepth = (duration: number, depth: number, settings?: Partial<PlannerSettings>) =>
  callEngine<number>("timeAtDepth", { duration, depth, settings });
/**
 * A successive-dive query on a tissue state: two named dive figures, the breathing gas, then the
 * optional settings and environment, sent under the figures' own argument names.
 */
const tissueQuery =
  <T>(name: string, first: string, second: string) =>
  (
    state: TissueState,
    a: number,
    b: number,
    gas: GasInput,
    settings?: Partial<PlannerSettings>,
    environment?: Environment,
  ) =>
    callEngine<T>(name, { state, [first]: a, [second]: b, gas, settings, environment });

/** (state, depth, duration, gas, settings?, environment?) */
export const simulateDive = tissueQuery<TissueState>("simulateDive", "depth", "duration");
/** (state, depth, duration, gas, settings?, environment?) */
export const minimumSurfaceInterval = tissueQuery<number>("minimumSurfaceInterval", "depth", "duration");
/** (state, interval, duration, gas, settings?, environment?) */
export const maximumDepth = tissueQuery<number>("maximumDepth", "interval", "duration");
/** (state, interval, depth, gas, settings?, environment?) */
export const maximumTime = tissueQuery<NoDecoLimit>("maximumTime", "interval", "depth");
export const recommendSurfaceInterval = (raw: number) => callEngine<number>("recommendSurfaceInterval", { raw });
export const recommendMaximumDepth = (raw: number) => callEngine<number>("recommendMaximumDepth", { raw });
export const recommendMaximumTime = (raw: number) => callEngine<number>("recommendMaximumTime", { raw });
export const safetyMargins = () => callEngine<SafetyMargins>("safetyMargins");

// Dive computer logs: the file's text is read here, never sent anywhere. `dive` counts from 1.
export const listLoggedDives = (log: string) => callEngine<LoggedDiveList>("listLoggedDives", { log });
export const replayLoggedDive = (
  log: string,
  dive: number,
  settings?: Partial<PlannerSettings>,
  environment?: Environment,
) => callEngine<LoggedDiveReplay>("replayLoggedDive", { log, dive, settings, environment });
/** Without tanks the engine builds one per logged gas. */
export const replanFromLoggedDive = (
  log: string,
  dive: number,
  minute: number,
  settings?: Partial<PlannerSettings>,
  environment?: Environment,
  tanks?: Tank[],
) => callEngine<LoggedDiveReplan>("replanFromLoggedDive", { log, dive, minute, tanks, settings, environment });
