// Plan files (".vodozor.json"): the plan document of the save flow and the exact engine input it
// was computed from, under a format name and version. The engine reads them (readPlanFile), so
// the planner and vodozor-cli accept the same files.
import { readPlanFile } from "../../engine/engine";
import type { DivePlanInput, DivePlanResult, PlanFileProblem } from "../../engine/types";
import { buildPlanDocument, type PlanDocument, type PlanInputs } from "../document/planDocument";

export const PLAN_FILE_FORMAT = "vodozor-plan";
export const PLAN_FILE_VERSION = 1;

export interface PlanFile {
  format: typeof PLAN_FILE_FORMAT;
  formatVersion: typeof PLAN_FILE_VERSION;
  document: PlanDocument;
  input: DivePlanInput;
}

/** The file for a valid computed plan, or null when there is nothing to export. */
export function buildPlanFile(
  inputs: PlanInputs,
  computed: { input: DivePlanInput; result: DivePlanResult } | null,
  name: string,
): PlanFile | null {
  const document = computed ? buildPlanDocument(inputs, computed.result, name, null, computed.input) : null;
  if (!computed || !document) return null;
  return { format: PLAN_FILE_FORMAT, formatVersion: PLAN_FILE_VERSION, document, input: computed.input };
}

/** "Blue Hole 40m.vodozor.json": the name without characters file systems refuse. */
export function planFileName(name: string): string {
  const base = name.replace(/[\\/:*?"<>|\u0000-\u001f]+/g, " ").trim() || "dive-plan";
  return `${base.slice(0, 100)}.vodozor.json`;
}

export type PlanFileReading = { document: Record<string, unknown> } | { problem: PlanFileProblem | "no_document" };

/**
 * The plan document of a file's text (with the file's engine request as its `plan_input` when the
 * document itself has none), or why the file cannot be imported.
 */
export function readPlanFileText(text: string): PlanFileReading {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { problem: "not_a_plan" };
  }
  const read = readPlanFile(parsed);
  if (!read.input) return { problem: read.problemCode ?? "not_a_plan" };
  if (!read.isPlanFile) return { problem: "not_a_plan" };
  const document = (parsed as Record<string, unknown>).document;
  if (typeof document !== "object" || document === null || Array.isArray(document)) {
    return { problem: "no_document" };
  }
  // A file written before documents kept their engine request still holds it beside the document.
  const doc = document as Record<string, unknown>;
  const input = (parsed as Record<string, unknown>).input;
  if (!("plan_input" in doc) && typeof input === "object" && input !== null)
    return { document: { ...doc, plan_input: input } };
  return { document: doc };
}
