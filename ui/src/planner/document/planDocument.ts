// The stored form of a plan: built from the planner's inputs and latest result, and turned back
// into planner inputs. Outer keys are snake case; the rebreather blocks inside keep camel case.
//
// `plan_input` holds the exact engine request the stored results were computed from. A document
// that has it loads from it (tanks keep their gases as they were, MOD included; depths and
// altitude keep their exact metres) and plans again to the same figures. Documents stored before
// it existed are rebuilt from their other fields as they always were.
import {
  createGasMix,
  createTank,
  type BailoutConfig,
  type BailoutResult,
  type DiveLevel,
  type DivePlanInput,
  type DivePlanResult,
  type GasMix,
  type PlannerSettings,
  type Tank,
  type TissueState,
} from "../../engine/engine";
import { DEFAULT_PLANNER_SETTINGS, PLANNER_SETTINGS } from "../../engine/generated/plannerSettings";
import { wireName } from "../../account/plannerSettings";
import { depthInUnit } from "../display";
import { MAX_ALTITUDE_METERS, depthTextFromMeters } from "../state/textRules";
import { buildPlanInput, deriveInputs, isComputable } from "../state/request";
import { initialPlannerInputs } from "../state/reducer";
import type {
  ComputedPlan,
  LoggedPreviousDive,
  PlannerInputs,
  PlanRequest,
  PreviousDiveState,
  ReplanHandoff,
} from "../state/types";

/**
 * The oxygen limits a document without a kept engine request gives its gases' MOD: those of its own
 * settings, by role, as the tank editors made them (bottom gases at the active limit, decompression
 * gases at the deco limit).
 */
interface GasLimits {
  activePpo2: number;
  decoPpo2: number;
}

export type PlanInputs = PlannerInputs;

type Json = Record<string, unknown>;

export interface DocumentTank {
  name: string;
  gas: { name: string; o2: number; he: number; is_bottom_gas: boolean; is_deco_gas: boolean };
  volume: number;
  start_pressure: number;
  reserve_pressure: number;
}

export interface DocumentLevel {
  depth: number;
  duration: number;
  order: number;
  /** Position in `tanks` of the tank whose gas the level breathes; null = the current gas. */
  tank_index: number | null;
}

export interface DocumentPreviousDive {
  plan_id: number | null;
  plan_name: string | null;
  surface_interval_minutes: number;
  tissue_state: TissueState;
  /** The previous plan's own CNS (%) and OTU, when known. */
  cns_oxygen_percent?: number;
  otu_units?: number;
  /** The logged dive the tissues come from, when the previous dive is one. */
  logged_dive?: { name: string; ended_at: string | null };
}

export type PlanDocument = {
  name: string;
  folder_id: number | null;
  max_depth: number;
  bottom_time: number;
  environment: { water_type: string; altitude: number };
  diver_profile: Json;
  tanks: DocumentTank[];
  deco_stops: Json[];
  segments: Json[];
  gas_switches: Json[];
  tank_consumption: Json[];
  total_gas_used: number;
  cns_oxygen_percent: number;
  otu_units: number;
  max_bottom_ppo2: number;
  max_deco_ppo2: number;
  max_end: number;
  total_runtime: number;
  total_deco_time: number;
  total_bottom_time: number;
  avg_depth: number;
  final_tissue_state: TissueState | null;
  circuit_type: "open" | "closed";
  ccr_config?: Json;
  bailout_config?: Json | null;
  bailout_result?: BailoutResult | null;
  // Kept so that a multi-level or repetitive dive comes back as the dive that was saved.
  multi_level: boolean;
  levels: DocumentLevel[];
  previous_dive: DocumentPreviousDive | null;
  /** The exact engine request of the stored results. */
  plan_input: DivePlanInput;
  /** For an ascent continued from a logged dive: which dive, and from which minute. */
  replan_origin?: { dive_name: string; minute: number | null };
};

/** Settings and their document keys, in the engine's order. */
const SETTING_KEYS = PLANNER_SETTINGS.map((entry) => [entry, wireName(entry.key)] as const);

const pressures = (t: Tank) => ({
  volume: t.volume,
  startPressure: t.startPressure,
  reservePressure: t.reservePressure,
});

function documentTank(t: Tank): DocumentTank {
  return {
    name: t.name,
    gas: {
      name: t.gas.name,
      o2: t.gas.o2,
      he: t.gas.he,
      is_bottom_gas: t.gas.isBottomGas,
      is_deco_gas: t.gas.isDecoGas,
    },
    volume: t.volume,
    start_pressure: t.startPressure,
    reserve_pressure: t.reservePressure,
  };
}

function documentLevels(levels: DiveLevel[], tanks: Tank[]): DocumentLevel[] {
  return levels.map((l) => {
    const index = l.gasId ? tanks.findIndex((t) => t.gas.id === l.gasId) : -1;
    return { depth: l.depth, duration: l.duration, order: l.order, tank_index: index >= 0 ? index : null };
  });
}

/** Whether the previous-dive link takes part in the computation (switch on and tissues loaded). */
export function previousDiveActive(p: PreviousDiveState): p is PreviousDiveState & { tissues: TissueState } {
  return p.enabled && p.tissues !== null;
}

/**
 * The engine request a result was computed from: the one given, else the planner state's latest
 * request when that state holds this very result, else the request the inputs make now.
 */
function requestOf(inputs: PlanInputs, result: DivePlanResult, planInput?: DivePlanInput): DivePlanInput {
  if (planInput) return planInput;
  const computed = (inputs as PlanInputs & { computed?: ComputedPlan | null }).computed;
  if (computed && computed.result === result) return computed.input;
  return buildPlanInput(inputs);
}

/**
 * The document for a valid result, or null when there is nothing to save. `name` and `folderId`
 * come from the save dialog; `planInput` is the request the result answered (see `requestOf`).
 */
export function buildPlanDocument(
  inputs: PlanInputs,
  result: DivePlanResult | null,
  name: string,
  folderId: number | null,
  planInput?: DivePlanInput,
): PlanDocument | null {
  if (!result || !result.isValid) return null;
  const closed = inputs.circuitType === "closed";
  const derived = deriveInputs(inputs);
  const diverProfile: Json = {};
  for (const [entry, key] of SETTING_KEYS) diverProfile[key] = inputs.settings[entry.key];
  const doc: PlanDocument = {
    name,
    folder_id: folderId,
    max_depth: derived.maxDepth,
    bottom_time: derived.bottomTime,
    environment: {
      water_type: inputs.environment.waterType,
      altitude: Math.min(MAX_ALTITUDE_METERS, inputs.environment.altitude),
    },
    diver_profile: diverProfile,
    tanks: inputs.tanks.map(documentTank),
    deco_stops: result.decoStops.map((s) => ({
      depth: s.depth,
      duration: s.duration,
      gas_name: s.gasName,
      run_time: s.runTime,
    })),
    segments: result.segments.map((s) => ({
      type: s.type,
      start_depth: s.startDepth,
      end_depth: s.endDepth,
      duration: s.endTime - s.startTime,
      run_time: s.endTime,
      gas_name: s.gasName,
      avg_depth: s.avgDepth,
    })),
    gas_switches: result.gasSwitches.map((g) => ({
      depth: g.depth,
      time: g.time,
      from_gas: g.fromGasName,
      to_gas: g.toGasName,
    })),
    tank_consumption: result.tankConsumption.map((u) => ({
      tank_name: u.tankName,
      gas_used: u.gasUsed,
      remaining_pressure: u.remaining,
      percent_used: u.percentUsed,
    })),
    total_gas_used: result.totalGasUsed,
    cns_oxygen_percent: result.cnsOxygenPercent,
    otu_units: result.otuUnits,
    max_bottom_ppo2: result.maxBottomPpo2,
    max_deco_ppo2: result.maxDecoPpo2,
    max_end: result.maxEnd,
    total_runtime: result.totalRuntime,
    total_deco_time: result.totalDecoTime,
    total_bottom_time: result.totalBottomTime,
    avg_depth: result.avgDepth,
    final_tissue_state: result.finalTissueState ?? null,
    circuit_type: inputs.circuitType,
    multi_level: inputs.multiLevel,
    levels: documentLevels(inputs.levels, inputs.tanks),
    previous_dive: previousDiveActive(inputs.previousDive)
      ? {
          plan_id: inputs.previousDive.planId,
          plan_name: inputs.previousDive.planName,
          surface_interval_minutes: inputs.previousDive.surfaceIntervalMinutes,
          tissue_state: inputs.previousDive.tissues,
          ...(inputs.previousDive.cnsPercent !== null ? { cns_oxygen_percent: inputs.previousDive.cnsPercent } : {}),
          ...(inputs.previousDive.otu !== null ? { otu_units: inputs.previousDive.otu } : {}),
          ...(inputs.previousDive.loggedDive
            ? {
                logged_dive: {
                  name: inputs.previousDive.loggedDive.name,
                  ended_at: inputs.previousDive.loggedDive.endedAt,
                },
              }
            : {}),
        }
      : null,
    plan_input: requestOf(inputs, result, planInput),
  };
  if (inputs.replan) doc.replan_origin = { dive_name: inputs.replan.name, minute: inputs.replan.minute };
  if (closed) {
    doc.ccr_config = {
      setpoint: { ...inputs.setpoint },
      diluent: { o2: inputs.diluent.o2, he: inputs.diluent.he, name: inputs.diluent.name },
      diluentTank: pressures(inputs.diluentTank),
      o2Tank: pressures(inputs.o2Tank),
      metabolicRate: inputs.metabolicRate,
    };
    doc.bailout_config = inputs.bailout.enabled
      ? {
          enabled: true,
          stressFactor: inputs.bailout.stressFactor,
          bailoutTanks: inputs.bailout.bailoutTanks.map((t) => ({
            name: t.name,
            ...pressures(t),
            gas: {
              o2: t.gas.o2,
              he: t.gas.he,
              name: t.gas.name,
              isBottomGas: t.gas.isBottomGas,
              isDecoGas: t.gas.isDecoGas,
            },
          })),
        }
      : null;
    doc.bailout_result = result.bailoutResult ?? null;
  }
  return doc;
}

// ---- Reading a stored document back ---------------------------------------------------------

const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);
/** A field's number, or the fallback when it is absent (missing or null) or not a number. */
const num = (v: unknown, fallback: number): number => (typeof v === "number" && Number.isFinite(v) ? v : fallback);
const bool = (v: unknown, fallback: boolean): boolean => (typeof v === "boolean" ? v : fallback);
const text = (v: unknown, fallback: string): string => (typeof v === "string" ? v : fallback);

function loadedGas(o2: number, he: number, isBottomGas: boolean, isDecoGas: boolean, limits: GasLimits): GasMix {
  return createGasMix(o2, he, isBottomGas, isDecoGas, isDecoGas ? limits.decoPpo2 : limits.activePpo2);
}

function loadedTanks(list: unknown, limits: GasLimits): Tank[] | null {
  if (!Array.isArray(list) || list.length === 0) return null;
  return list.map((raw) => {
    const t = isObject(raw) ? raw : {};
    const g = isObject(t.gas) ? t.gas : {};
    const gas = loadedGas(num(g.o2, 21), num(g.he, 0), bool(g.is_bottom_gas, true), bool(g.is_deco_gas, false), limits);
    return createTank(
      gas,
      num(t.volume, 12),
      num(t.start_pressure, 200),
      num(t.reserve_pressure, 50),
      text(t.name, "Tank"),
    );
  });
}

/** Every setting from its field, or the engine's default when the field is absent or unusable. */
function loadedSettings(profile: Json, imperial: boolean): PlannerSettings {
  const out: Record<string, unknown> = {};
  for (const [entry, key] of SETTING_KEYS)
    out[entry.key] = entry.kind === "flag" ? bool(profile[key], entry.default) : num(profile[key], entry.default);
  out.useImperial = imperial;
  return out as unknown as PlannerSettings;
}

/** The main inputs of a document (depth unit, texts, environment, settings, tanks). */
function applyMainInputs(doc: Json, current: PlanInputs): PlanInputs {
  const profile = isObject(doc.diver_profile) ? doc.diver_profile : null;
  const imperial = profile ? bool(profile.use_imperial, false) : false;
  const env = isObject(doc.environment) ? doc.environment : {};
  const unit = imperial ? "feet" : "meters";
  // The fields show whole numbers in the plan's unit; the dive keeps the stored metres exactly.
  const altitude = num(env.altitude, 0);
  const maxDepth = num(doc.max_depth, 0);
  const altitudeText = String(depthInUnit(altitude, unit));
  const depthText = String(depthInUnit(maxDepth, unit));
  const next: PlanInputs = {
    ...current,
    depthUnit: unit,
    depthText,
    shownDepth: maxDepth > 0 ? { text: depthText, meters: maxDepth } : null,
    bottomTimeText: doc.bottom_time === undefined || doc.bottom_time === null ? "" : String(doc.bottom_time),
    altitudeText,
    environment: {
      waterType: text(env.water_type, "salt"),
      altitude: Math.min(MAX_ALTITUDE_METERS, Math.max(0, altitude)),
    },
  };
  if (profile) next.settings = loadedSettings(profile, imperial);
  const tanks = loadedTanks(doc.tanks, next.settings);
  if (tanks) next.tanks = tanks;
  return next;
}

function applyRebreather(ccr: Json, current: PlanInputs): PlanInputs {
  const next = { ...current };
  if (isObject(ccr.setpoint)) {
    next.setpoint = {
      lowSetpoint: num(ccr.setpoint.lowSetpoint, 0.7),
      highSetpoint: num(ccr.setpoint.highSetpoint, 1.3),
      switchDepth: num(ccr.setpoint.switchDepth, 0),
    };
  }
  if (isObject(ccr.diluent)) {
    next.diluent = createGasMix(num(ccr.diluent.o2, 21), num(ccr.diluent.he, 0), true, false);
    if (isObject(ccr.diluentTank)) {
      const d = ccr.diluentTank;
      next.diluentTank = createTank(
        next.diluent,
        num(d.volume, 3),
        num(d.startPressure, 200),
        num(d.reservePressure, 35),
        `Diluent (${next.diluent.name})`,
      );
    }
  }
  if (isObject(ccr.o2Tank)) {
    const o = ccr.o2Tank;
    next.o2Tank = createTank(
      createGasMix(100, 0, false, false),
      num(o.volume, 3),
      num(o.startPressure, 200),
      num(o.reservePressure, 35),
      "O₂",
    );
  }
  next.metabolicRate = num(ccr.metabolicRate, 0.85);
  return next;
}

function loadedBailout(config: Json, limits: GasLimits): BailoutConfig {
  const tanks = Array.isArray(config.bailoutTanks) ? config.bailoutTanks : [];
  return {
    enabled: true,
    stressFactor: num(config.stressFactor, 2),
    bailoutTanks: tanks.map((raw) => {
      const t = isObject(raw) ? raw : {};
      const g = isObject(t.gas) ? t.gas : {};
      const gas = loadedGas(num(g.o2, 21), num(g.he, 0), bool(g.isBottomGas, true), bool(g.isDecoGas, false), limits);
      return createTank(
        gas,
        num(t.volume, 11),
        num(t.startPressure, 200),
        num(t.reservePressure, 50),
        text(t.name, "Bailout"),
      );
    }),
  };
}

const BAILOUT_OFF: BailoutConfig = { enabled: false, bailoutTanks: [], stressFactor: 2 };

/** Circuit and rebreather inputs (steps that a share load also needs). */
function applyCircuit(doc: Json, current: PlanInputs): PlanInputs {
  let next: PlanInputs = { ...current, circuitType: doc.circuit_type === "closed" ? "closed" : "open" };
  if (next.circuitType === "closed" && isObject(doc.ccr_config)) next = applyRebreather(doc.ccr_config, next);
  return next;
}

/** Levels and the multi-level switch, when the document carries them; else unchanged. */
function applyLevels(doc: Json, current: PlanInputs, now: number): PlanInputs {
  if (!Array.isArray(doc.levels) && typeof doc.multi_level !== "boolean") return current;
  const next = { ...current, multiLevel: bool(doc.multi_level, current.multiLevel) };
  if (Array.isArray(doc.levels)) {
    next.levels = doc.levels.filter(isObject).map((l, i) => {
      const index = typeof l.tank_index === "number" ? l.tank_index : -1;
      const gasId = next.tanks[index]?.gas.id;
      const level: DiveLevel = {
        id: `level-${now + i}`,
        depth: num(l.depth, 0),
        duration: num(l.duration, 0),
        order: i,
      };
      if (gasId) level.gasId = gasId;
      return level;
    });
  }
  return next;
}

function isTissueState(v: unknown): v is TissueState {
  const ok = (a: unknown) => Array.isArray(a) && a.length === 16 && a.every((x) => typeof x === "number");
  return isObject(v) && ok(v.n2) && ok(v.he);
}

/** The previous-dive link, when the document carries the field; else unchanged. */
function applyPreviousDive(doc: Json, current: PlanInputs): PlanInputs {
  if (!("previous_dive" in doc)) return current;
  const p = doc.previous_dive;
  if (!isObject(p) || !isTissueState(p.tissue_state)) {
    return {
      ...current,
      previousDive: {
        ...current.previousDive,
        enabled: false,
        tissues: null,
        planId: null,
        planName: null,
        loggedDive: null,
      },
    };
  }
  const logged = isObject(p.logged_dive) && typeof p.logged_dive.name === "string" ? p.logged_dive : null;
  return {
    ...current,
    previousDive: {
      enabled: true,
      tissues: { n2: [...p.tissue_state.n2], he: [...p.tissue_state.he] },
      surfaceIntervalMinutes: Math.max(0, Math.round(num(p.surface_interval_minutes, 60))),
      planId: typeof p.plan_id === "number" ? p.plan_id : null,
      planName: typeof p.plan_name === "string" ? p.plan_name : null,
      loggedDive: logged
        ? { name: logged.name as string, endedAt: typeof logged.ended_at === "string" ? logged.ended_at : null }
        : null,
      cnsPercent: typeof p.cns_oxygen_percent === "number" ? p.cns_oxygen_percent : null,
      otu: typeof p.otu_units === "number" ? p.otu_units : null,
    },
  };
}

/** The document's stored engine request, when it holds one that can be read as such. */
function storedPlanInput(doc: Json): DivePlanInput | null {
  const input = doc.plan_input;
  if (!isObject(input)) return null;
  if (typeof input.maxDepth !== "number" || typeof input.bottomTime !== "number") return null;
  if (!Array.isArray(input.tanks) || !isObject(input.diverProfile)) return null;
  return input as unknown as DivePlanInput;
}

const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

/**
 * The inputs for a stored engine request, over those already rebuilt from the document's other
 * fields (which keep what the request does not say: the single-level texts of a multi-level plan,
 * a bailout switched on without tanks, the previous plan's name). Every value the request holds is
 * taken exactly: gases with their MOD and ids, settings, environment, levels, rebreather and
 * bailout inputs, the previous dive.
 */
function applyPlanInput(stored: DivePlanInput, doc: Json, rebuilt: PlanInputs): PlanInputs {
  const input: PlanRequest = copy(stored);
  const settings: PlannerSettings = { ...DEFAULT_PLANNER_SETTINGS, ...input.diverProfile };
  const unit = settings.useImperial ? "feet" : "meters";
  const environment = { waterType: "salt", altitude: 0, ...input.environment };
  const multiLevel = Array.isArray(input.levels) && input.levels.length > 0;
  const depthMeters = multiLevel ? num(doc.max_depth, input.maxDepth) : input.maxDepth;
  const bottomTime = multiLevel ? num(doc.bottom_time, input.bottomTime) : input.bottomTime;
  const depthText = depthTextFromMeters(depthMeters, unit);
  const closed = input.circuitType === "closed";
  const docTanks = Array.isArray(doc.tanks) ? doc.tanks : null;
  const next: PlanInputs = {
    ...rebuilt,
    circuitType: closed ? "closed" : "open",
    depthUnit: unit,
    depthText,
    shownDepth: { text: depthText, meters: depthMeters },
    bottomTimeText: String(bottomTime),
    altitudeText: environment.altitude > 0 ? depthTextFromMeters(environment.altitude, unit) : "",
    environment,
    settings,
    // A rebreather plan without open-circuit tanks is computed with a reference diluent tank.
    tanks: closed && docTanks !== null && docTanks.length === 0 ? [] : input.tanks,
    multiLevel,
    levels: multiLevel ? input.levels! : rebuilt.levels,
  };
  if (closed && input.ccrConfig) {
    const ccr = input.ccrConfig;
    next.setpoint = ccr.setpoint;
    if (ccr.diluent) next.diluent = ccr.diluent;
    if (ccr.diluentTank) next.diluentTank = ccr.diluentTank;
    if (ccr.o2Tank) next.o2Tank = ccr.o2Tank;
    if (typeof ccr.metabolicRate === "number") next.metabolicRate = ccr.metabolicRate;
  }
  if (input.bailoutConfig) next.bailout = input.bailoutConfig;
  if (input.skipDescent) return asReplan(input, doc, next);
  next.replan = null;
  const tissues = input.previousDiveTissues;
  next.previousDive = tissues
    ? {
        ...rebuilt.previousDive,
        enabled: true,
        tissues,
        surfaceIntervalMinutes: input.surfaceIntervalMinutes ?? 0,
        cnsPercent: input.previousDiveCnsPercent ?? null,
        otu: input.previousDiveOtu ?? null,
      }
    : { ...rebuilt.previousDive, enabled: false, tissues: null, planId: null, planName: null, loggedDive: null };
  return next;
}

const NO_PREVIOUS_DIVE = {
  enabled: false,
  tissues: null,
  planId: null,
  planName: null,
  loggedDive: null,
  cnsPercent: null,
  otu: null,
} as const;

/**
 * The inputs of an ascent continued from a logged dive (a request without descent): its start,
 * tissues and oxygen figures stay in the request, so no previous dive of its own is linked.
 */
function asReplan(input: DivePlanInput, doc: Json, next: PlanInputs): PlanInputs {
  const origin = isObject(doc.replan_origin) ? doc.replan_origin : {};
  return {
    ...next,
    multiLevel: false,
    levels: [],
    bottomTimeText: "0",
    previousDive: { ...next.previousDive, ...NO_PREVIOUS_DIVE },
    replan: {
      name: text(origin.dive_name, text(doc.name, "")),
      minute: typeof origin.minute === "number" && Number.isFinite(origin.minute) ? origin.minute : null,
      input,
    },
  };
}

/**
 * The planner inputs of an ascent continued from a logged dive, as the engine planned it (`input`,
 * kept exactly), over a new planner's inputs.
 */
export function inputsFromReplan(handoff: ReplanHandoff, fresh: PlanInputs): PlanInputs {
  const minute = typeof handoff.minute === "number" ? handoff.minute : null;
  const doc: Json = { name: handoff.name, replan_origin: { dive_name: handoff.name, minute } };
  return applyPlanInput(copy(handoff.input), doc, fresh);
}

/** The planner inputs after loading a saved plan document. */
export function inputsFromPlanDocument(raw: unknown, current: PlanInputs, now = Date.now()): PlanInputs {
  const doc = isObject(raw) ? raw : {};
  const rebuilt = legacyInputsFromPlanDocument(doc, current, now);
  const stored = storedPlanInput(doc);
  return stored ? applyPlanInput(stored, doc, rebuilt) : { ...rebuilt, replan: null };
}

function legacyInputsFromPlanDocument(doc: Json, current: PlanInputs, now: number): PlanInputs {
  let next = applyCircuit(doc, applyMainInputs(doc, current));
  if (next.circuitType === "closed") {
    if (isObject(doc.bailout_config)) {
      next.bailout =
        doc.bailout_config.enabled === true ? loadedBailout(doc.bailout_config, next.settings) : { ...BAILOUT_OFF };
    }
  } else {
    next.bailout = { ...BAILOUT_OFF };
  }
  next = applyLevels(doc, next, now);
  return applyPreviousDive(doc, next);
}

/**
 * The planner inputs after loading a shared plan. A share holding its engine request loads the
 * whole dive from it, bailout and previous-dive tissues included (the share names no earlier plan).
 * An older share gives the main inputs, the levels, and the circuit with its rebreather inputs (a
 * rebreather plan must not open as an open-circuit one); its bailout configuration and the
 * previous-dive link stay as they are.
 */
export function inputsFromSharedDocument(raw: unknown, current: PlanInputs, now = Date.now()): PlanInputs {
  const doc = isObject(raw) ? raw : {};
  const rebuilt = { ...applyLevels(doc, applyCircuit(doc, applyMainInputs(doc, current)), now), replan: null };
  const stored = storedPlanInput(doc);
  if (!stored) return rebuilt;
  const next = applyPlanInput(stored, doc, rebuilt);
  return { ...next, previousDive: { ...next.previousDive, planId: null, planName: null, loggedDive: null } };
}

/**
 * The exact engine request of a stored plan or share: the one it holds, or for a document stored
 * before requests were kept, the request its fields rebuild (as loading it into a new planner
 * would). Null when the document describes no dive that can be planned.
 */
export function documentPlanInput(raw: unknown, now = Date.now()): DivePlanInput | null {
  const doc = isObject(raw) ? raw : {};
  const stored = storedPlanInput(doc);
  if (stored) return copy(stored);
  const inputs = inputsFromPlanDocument(doc, initialPlannerInputs(false), now);
  return isComputable(inputs) ? buildPlanInput(inputs) : null;
}

/** The stored name of a document, or null when it has none. */
export function documentName(raw: unknown): string | null {
  const name = isObject(raw) ? raw.name : null;
  return typeof name === "string" && name.trim() !== "" ? name : null;
}

/** What an earlier dive, saved or logged, leaves to the dive that follows it. */
export interface EarlierDive {
  finalTissueState?: unknown;
  cnsOxygenPercent?: unknown;
  otuUnits?: unknown;
}

/**
 * The previous-dive fields an earlier dive gives the next plan: its final tissues and its own CNS
 * (%) and OTU, each null where absent or unreadable. Saved plans and logged dives both go through
 * here, so the request carries them alike.
 */
export function carriedFromEarlierDive(dive: EarlierDive): Pick<PreviousDiveState, "tissues" | "cnsPercent" | "otu"> {
  const figure = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : null);
  const t = dive.finalTissueState;
  return {
    tissues: isTissueState(t) ? { n2: [...t.n2], he: [...t.he] } : null,
    cnsPercent: figure(dive.cnsOxygenPercent),
    otu: figure(dive.otuUnits),
  };
}

/** A stored plan as an earlier dive. */
export function documentEarlierDive(raw: unknown): EarlierDive {
  const doc = isObject(raw) ? raw : {};
  return {
    finalTissueState: doc.final_tissue_state,
    cnsOxygenPercent: doc.cns_oxygen_percent,
    otuUnits: doc.otu_units,
  };
}

/** A stored final tissue state, or null (plans saved before tissue tracking have none). */
export function documentTissueState(raw: unknown): TissueState | null {
  return carriedFromEarlierDive(documentEarlierDive(raw)).tissues;
}

/** A stored plan's own CNS (%) and OTU, carried into a dive that follows it; null where absent. */
export function documentOxygenExposure(raw: unknown): { cnsPercent: number | null; otu: number | null } {
  const { cnsPercent, otu } = carriedFromEarlierDive(documentEarlierDive(raw));
  return { cnsPercent, otu };
}

/** The previous-dive link to a logged dive: switched on, its tissues and oxygen figures carried. */
export function loggedDiveLink(dive: LoggedPreviousDive): Partial<PreviousDiveState> {
  return {
    enabled: true,
    planId: null,
    planName: null,
    loggedDive: { name: dive.name, endedAt: typeof dive.endedAt === "string" ? dive.endedAt : null },
    ...carriedFromEarlierDive(dive),
  };
}
