import { beforeAll, describe, expect, it } from "vitest";
import { calculateDivePlan, createGasMix, createTank, readPlanFile } from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { inputsFromPlanDocument } from "../document/planDocument";
import { initialPlannerInputs } from "../state/reducer";
import { computePlan } from "../state/request";
import type { PlannerInputs } from "../state/types";
import { buildPlanFile, planFileName, readPlanFileText } from "./planFile";

beforeAll(async () => {
  await loadTestEngine();
});

function trimixSixty(): PlannerInputs {
  return {
    ...initialPlannerInputs(false),
    depthText: "60",
    bottomTimeText: "20",
    tanks: [
      createTank(createGasMix(18, 45, true, false), 24, 232, 50, "Back Gas"),
      createTank(createGasMix(50, 0, false, true, 1.6), 11, 200, 50),
      createTank(createGasMix(100, 0, false, true, 1.6), 7, 200, 50),
    ],
  };
}

const schedule = (inputs: PlannerInputs) => {
  const r = computePlan(inputs)!.result;
  return { stops: r.decoStops.map((s) => [s.depth, s.duration]), runtime: r.totalRuntime, cns: r.cnsOxygenPercent };
};

describe("plan files", () => {
  it("export, import: the same schedule in the planner, and the engine input plans identically", () => {
    const inputs = trimixSixty();
    const computed = computePlan(inputs);
    const file = buildPlanFile(inputs, computed, "Sixty");
    expect(file).not.toBeNull();
    expect(file!.document.plan_input).toBe(computed!.input);
    const text = JSON.stringify(file);

    const reading = readPlanFileText(text);
    if (!("document" in reading)) throw new Error(`refused: ${reading.problem}`);
    const imported = inputsFromPlanDocument(reading.document, initialPlannerInputs(false));
    expect(schedule(imported)).toEqual(schedule(inputs));

    // A file whose document predates the kept request loads from the file's own request.
    const { plan_input: _kept, ...olderDocument } = file!.document;
    const older = readPlanFileText(JSON.stringify({ ...file, document: olderDocument }));
    if (!("document" in older)) throw new Error(`refused: ${older.problem}`);
    expect(older.document.plan_input).toEqual(JSON.parse(JSON.stringify(computed!.input)));

    // What vodozor-cli plans from the same file.
    const read = readPlanFile(JSON.parse(text));
    expect(JSON.stringify(calculateDivePlan(read.input!))).toBe(JSON.stringify(computed!.result));
    expect(planFileName("Blue/Hole:40m")).toBe("Blue Hole 40m.vodozor.json");
  });

  it.each([
    ["not JSON", "{", "not_a_plan"],
    ["a bare plan input", JSON.stringify({ maxDepth: 40, bottomTime: 20 }), "not_a_plan"],
    ["another program's file", JSON.stringify({ format: "other", formatVersion: 1, input: {} }), "foreign_format"],
    [
      "a newer format",
      JSON.stringify({ format: "vodozor-plan", formatVersion: 2, input: {} }),
      "unsupported_format_version",
    ],
    [
      "a damaged input",
      JSON.stringify({ format: "vodozor-plan", formatVersion: 1, input: { tanks: 3 } }),
      "invalid_input",
    ],
    ["no document", JSON.stringify({ format: "vodozor-plan", formatVersion: 1, input: {} }), "no_document"],
  ])("refuses %s", (_name, text, problem) => {
    expect(readPlanFileText(text)).toEqual({ problem });
  });
});
