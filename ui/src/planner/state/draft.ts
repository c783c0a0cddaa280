// The planner's draft: the diver's work on the current plan, kept in the local store under one key
// per account until the diver starts a new plan, so that leaving the screen, reloading or
// restarting the window loses nothing. The value is versioned; a value this version cannot read
// (damaged, or written by another version) is dropped without a word. Version 1 (before plans
// continued from a logged dive and logged previous dives) is read as a plan without either.
import { plannerDraftKey, readStore, removeStore, writeStore } from "../../shell/localStore";
import { initialPlannerInputs, initialPlannerState } from "./reducer";
import type { LoadedPlan, PlannerInputs, PlannerState } from "./types";

export const DRAFT_VERSION = 2;

/** Quiet period after the last change before the draft is written. */
export const DRAFT_WRITE_DELAY_MS = 400;

/** What a draft holds: every input, and which saved plan is open with the request it was saved with. */
export interface PlannerDraft {
  version: typeof DRAFT_VERSION;
  inputs: PlannerInputs;
  loadedPlan: LoadedPlan;
  loadedInput: string | null;
}

/** The store key of an account's draft; `null` is the signed-out diver. */
export function draftKey(accountId: number | string | null): string {
  return plannerDraftKey(accountId);
}

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);
const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const isGas = (v: unknown) => isObject(v) && isNumber(v.o2) && isNumber(v.he) && typeof v.id === "string";
const isTank = (v: unknown) =>
  isObject(v) && isGas(v.gas) && isNumber(v.volume) && isNumber(v.startPressure) && isNumber(v.reservePressure);
const isLevel = (v: unknown) => isObject(v) && isNumber(v.depth) && isNumber(v.duration) && isNumber(v.order);
const numberOrNull = (v: unknown) => v === null || isNumber(v);
const isTissues = (v: unknown) =>
  isObject(v) && [v.n2, v.he].every((a) => Array.isArray(a) && a.length === 16 && a.every(isNumber));
const isReplan = (v: unknown) =>
  isObject(v) &&
  typeof v.name === "string" &&
  numberOrNull(v.minute) &&
  isObject(v.input) &&
  isNumber(v.input.maxDepth) &&
  v.input.skipDescent === true &&
  isTissues(v.input.previousDiveTissues);
const isLoggedDive = (v: unknown) =>
  v === null || (isObject(v) && typeof v.name === "string" && (v.endedAt === null || typeof v.endedAt === "string"));

/**
 * The inputs of a stored draft, each field checked against the shape of a new planner's: a value of
 * another kind, a tank or level missing a figure, makes the whole draft unreadable.
 */
function readInputs(raw: unknown): PlannerInputs | null {
  if (!isObject(raw)) return null;
  const fresh = initialPlannerInputs(false);
  const inputs: Record<string, unknown> = {};
  for (const key of Object.keys(fresh) as (keyof PlannerInputs)[]) {
    const want = fresh[key];
    const got = raw[key];
    if (key === "shownDepth") {
      if (got !== null && !(isObject(got) && typeof got.text === "string" && isNumber(got.meters))) return null;
    } else if (key === "replan") {
      if (got !== null && !isReplan(got)) return null;
    } else if (Array.isArray(want) ? !Array.isArray(got) : typeof got !== typeof want || got === null) {
      return null;
    }
    inputs[key] = got;
  }
  const next = inputs as unknown as PlannerInputs;
  if (next.circuitType !== "open" && next.circuitType !== "closed") return null;
  if (next.depthUnit !== "meters" && next.depthUnit !== "feet") return null;
  if (!next.tanks.every(isTank) || !next.levels.every(isLevel)) return null;
  if (!isGas(next.diluent) || !isTank(next.diluentTank) || !isTank(next.o2Tank)) return null;
  if (!isObject(next.bailout) || !Array.isArray(next.bailout.bailoutTanks) || !next.bailout.bailoutTanks.every(isTank))
    return null;
  if (!isObject(next.environment) || !isNumber(next.environment.altitude)) return null;
  const previous = next.previousDive;
  if (!isObject(previous) || !numberOrNull(previous.planId) || !isNumber(previous.surfaceIntervalMinutes)) return null;
  if (!isLoggedDive(previous.loggedDive)) return null;
  return next;
}

function readLoadedPlan(raw: unknown): LoadedPlan | null {
  if (!isObject(raw)) return null;
  const { id, name, folderId } = raw;
  if (!numberOrNull(id) || !numberOrNull(folderId) || !(name === null || typeof name === "string")) return null;
  return { id: id as number | null, name: name as string | null, folderId: folderId as number | null };
}

/** Version 1 inputs as version 2's: no logged dive in either place. */
function fromVersion1(raw: unknown): unknown {
  if (!isObject(raw) || !isObject(raw.previousDive)) return raw;
  return { ...raw, replan: null, previousDive: { ...raw.previousDive, loggedDive: null } };
}

/** Reads a stored draft text; null for anything this version does not recognise. */
export function parseDraft(text: string | null): PlannerDraft | null {
  if (text === null) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(raw) || (raw.version !== DRAFT_VERSION && raw.version !== 1)) return null;
  const inputs = readInputs(raw.version === 1 ? fromVersion1(raw.inputs) : raw.inputs);
  const loadedPlan = readLoadedPlan(raw.loadedPlan);
  const loadedInput = raw.loadedInput;
  if (!inputs || !loadedPlan || !(loadedInput === null || typeof loadedInput === "string")) return null;
  return { version: DRAFT_VERSION, inputs, loadedPlan, loadedInput };
}

/** The draft stored under `key`; an unreadable one is removed. */
export function readDraft(key: string): PlannerDraft | null {
  const text = readStore(key);
  const draft = parseDraft(text);
  if (text !== null && draft === null) removeStore(key);
  return draft;
}

/** The draft of a planner state (its inputs, the open plan and that plan's saved request). */
export function draftOf(state: PlannerState): PlannerDraft {
  const inputs: Record<string, unknown> = {};
  for (const key of Object.keys(initialPlannerInputs(false)) as (keyof PlannerInputs)[]) inputs[key] = state[key];
  return {
    version: DRAFT_VERSION,
    inputs: inputs as unknown as PlannerInputs,
    loadedPlan: state.loadedPlan,
    loadedInput: state.loadedInput,
  };
}

export function writeDraft(key: string, state: PlannerState): void {
  writeStore(key, JSON.stringify(draftOf(state)));
}

export function clearDraft(key: string): void {
  removeStore(key);
}

/** The planner state a draft restores, over a new planner's. */
export function stateFromDraft(draft: PlannerDraft, imperial: boolean): PlannerState {
  return {
    ...initialPlannerState(imperial),
    ...draft.inputs,
    loadedPlan: draft.loadedPlan,
    loadedInput: draft.loadedInput,
  };
}
