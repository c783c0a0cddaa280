import { act } from "@testing-library/react";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { createGasMix, createTank, type Tank } from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { plannerTestClient, renderSignedIn, settle } from "../testing";
import { draftKey, writeDraft } from "./draft";
import {
  buildPlanInput,
  bottomTimeFromText,
  computePlan,
  computedAltitude,
  depthMetersFromText,
  initialPlannerState,
  inputErrors,
  isComputable,
  plannerReducer,
  usePlanner,
  type PlannerAction,
  type ComputedPlan,
  type PlannerController,
  type PlannerInputs,
  type PlannerState,
} from ".";

beforeAll(async () => {
  await loadTestEngine();
});

const airTank = (): Tank => createTank(createGasMix(21, 0, true, false, 1.4), 12, 200, 50, "Back Gas");
const run = (state: PlannerState, ...actions: PlannerAction[]) => actions.reduce(plannerReducer, state);

describe("main input texts", () => {
  it.each([
    ["40", "meters", 40],
    ["40,5", "meters", 40.5],
    [" 40.5 ", "meters", 40.5],
    ["131", "feet", 131 / 3.28084],
    ["", "meters", null],
    ["0", "meters", 0],
    // Anything that is not a plain decimal number is no depth at all.
    ["40.5 m", "meters", null],
    ["1e2", "meters", null],
    ["4.0.5", "meters", null],
    ["4O", "meters", null],
    ["12abc", "meters", null],
    ["-5", "meters", null],
  ] as const)("depth %j in %s is %s m", (text, unit, meters) => {
    const read = depthMetersFromText(text, unit);
    if (meters === null) expect(read).toBeNull();
    else expect(read).toBeCloseTo(meters, 9);
  });

  it.each([
    ["20", 20],
    ["20.9", 20],
    ["20,9", 20],
    ["", 0],
    ["x20", 0],
    ["20x", 0],
  ])("bottom time %j is %d min", (text, minutes) => {
    expect(bottomTimeFromText(text)).toBe(minutes);
  });

  it.each([
    ["5000", "meters", 4000],
    ["1000", "feet", 1000 / 3.28084],
    ["-10", "meters", 0],
  ] as const)("altitude %j in %s computes with %d m", (text, unit, meters) => {
    expect(computedAltitude(text, unit)).toBeCloseTo(meters, 9);
  });
});

describe("planner reducer", () => {
  it("a change of unit rewrites the texts only: the depth and the altitude stay the metres they were", () => {
    let s = run(
      initialPlannerState(false),
      { type: "setDepthText", text: "40" },
      { type: "setAltitudeText", text: "300" },
    );
    s = run(s, { type: "setDepthUnit", unit: "feet" });
    expect([s.depthText, s.altitudeText, s.settings.useImperial]).toEqual(["131.2", "984.3", true]);
    expect([buildPlanInput(s).maxDepth, s.environment.altitude]).toEqual([40, 300]);
    s = run(s, { type: "setDepthUnit", unit: "meters" });
    expect([s.depthText, s.altitudeText, s.settings.useImperial]).toEqual(["40", "300", false]);
    expect(buildPlanInput(s).maxDepth).toBe(40);
    // A depth typed in feet is converted once.
    const typed = run(s, { type: "setDepthUnit", unit: "feet" }, { type: "setDepthText", text: "100" });
    expect(buildPlanInput(typed).maxDepth).toBeCloseTo(100 / 3.28084, 12);
    expect(buildPlanInput(run(typed, { type: "setDepthUnit", unit: "meters" })).maxDepth).toBe(
      buildPlanInput(typed).maxDepth,
    );
  });

  it("60 m trimix shown in feet plans the identical schedule", () => {
    const tanks = [
      createTank(createGasMix(18, 45, true, false, 1.4), 24, 232, 50, "Twin 12"),
      createTank(createGasMix(50, 0, false, true, 1.6), 11.1, 200, 50, "EAN50"),
      createTank(createGasMix(100, 0, false, true, 1.6), 5.5, 200, 50, "Oxygen"),
    ];
    const metres = run(
      initialPlannerState(false),
      { type: "setTanks", tanks },
      { type: "setDepthText", text: "60" },
      { type: "setBottomTimeText", text: "20" },
    );
    const feet = run(metres, { type: "setDepthUnit", unit: "feet" });
    expect(feet.depthText).toBe("196.9");
    const plan = (s: PlannerState) => {
      const { result } = computePlan(s)!;
      return [result.totalRuntime, result.decoStops, result.tankConsumption.map((u) => u.gasUsed)];
    };
    const { useImperial: _a, ...metricRequest } = buildPlanInput(metres).diverProfile;
    const { useImperial: _b, ...feetRequest } = buildPlanInput(feet).diverProfile;
    expect(feetRequest).toEqual(metricRequest);
    expect(plan(feet)).toEqual(plan(metres));
  });

  it("the Imperial Units setting switches the unit; a text without a number is kept", () => {
    const s = run(
      initialPlannerState(false),
      { type: "setDepthText", text: "deep" },
      { type: "setAltitudeText", text: "5000" },
      { type: "updateSettings", changes: { useImperial: true } },
    );
    expect([s.depthUnit, s.depthText, s.altitudeText]).toEqual(["feet", "deep", "16404.2"]);
    expect(s.environment.altitude).toBe(4000);
  });

  it.each([
    ["40,5", false, 40.5],
    ["1e2", true, 0],
    ["4.0.5", true, 0],
    ["4O", true, 0],
    ["12abc", true, 0],
  ])("depth %j: error %s, computed depth %d", (text, error, meters) => {
    const s = run(
      initialPlannerState(false),
      { type: "setTanks", tanks: [airTank()] },
      { type: "setBottomTimeText", text: "20" },
      { type: "setDepthText", text },
    );
    expect(inputErrors(s).depth).toBe(error);
    expect(isComputable(s)).toBe(!error);
    expect(buildPlanInput(s).maxDepth).toBe(meters);
  });

  it.each([
    [{ switchDecoGasAtFirstStop: true }, { switchDecoGasOnMod: false, switchDecoGasAtFirstStop: true }],
    [{ switchDecoGasOnMod: false }, { switchDecoGasOnMod: false, switchDecoGasAtFirstStop: true }],
    [{ switchDecoGasOnMod: true }, { switchDecoGasOnMod: true, switchDecoGasAtFirstStop: false }],
  ])("gas-switch rules exclude each other: %j", (changes, expected) => {
    const s = run(initialPlannerState(false), { type: "updateSettings", changes });
    expect(s.settings).toMatchObject(expected);
  });

  it("multi-level on proposes one level from depth and time, or keeps the earlier list", () => {
    const earlier = [{ id: "level-1", depth: 30, duration: 10, order: 0 }];
    const base = run(initialPlannerState(false), { type: "setLevels", levels: earlier });
    const empty = run(base, { type: "toggleMultiLevel", maxDepth: 0, bottomTime: 20, levelId: "level-9" });
    expect(empty.levels).toBe(earlier);
    const off = run(empty, { type: "toggleMultiLevel", maxDepth: 0, bottomTime: 0, levelId: "x" });
    expect([off.multiLevel, off.levels]).toEqual([false, earlier]);
    const filled = run(off, { type: "toggleMultiLevel", maxDepth: 40, bottomTime: 20, levelId: "level-9" });
    expect(filled.levels).toEqual([{ id: "level-9", depth: 40, duration: 20, order: 0 }]);
  });

  it("a new diluent renames the diluent tank; input actions raise the revision, results do not", () => {
    const s0 = initialPlannerState(false);
    const s1 = run(s0, { type: "setDiluent", diluent: createGasMix(10, 70, true, false) });
    expect(s1.diluentTank).toMatchObject({ name: "Diluent (Tx10/70)", gas: { o2: 10, he: 70 } });
    expect(s1.revision).toBe(s0.revision + 1);
    const s2 = run(
      s1,
      { type: "setComputed", computed: null },
      { type: "setLoadedPlan", loadedPlan: { id: 3, name: "A", folderId: null } },
    );
    expect(s2.revision).toBe(s1.revision);
  });

  it("a loaded snapshot replaces what it holds and keeps the rest; its environment is taken as it is", () => {
    const tanks = [airTank()];
    const s = run(
      initialPlannerState(false),
      { type: "setLevels", levels: [{ id: "l", depth: 10, duration: 5, order: 0 }] },
      {
        type: "loadSnapshot",
        snapshot: {
          depthText: "100",
          depthUnit: "feet",
          altitudeText: "0",
          environment: { waterType: "fresh", altitude: 300 },
          tanks,
        },
      },
    );
    expect(s).toMatchObject({
      depthText: "100",
      depthUnit: "feet",
      tanks,
      environment: { waterType: "fresh", altitude: 300 },
    });
    expect(s.levels).toHaveLength(1);
    expect(s.snapshotRevision).toBe(1);
  });
});

describe("the engine request", () => {
  it("needs gas and a profile before anything is computed", () => {
    const s = run(
      initialPlannerState(false),
      { type: "setDepthText", text: "40" },
      { type: "setBottomTimeText", text: "20" },
    );
    expect(isComputable(s)).toBe(false);
    const deco = createTank(createGasMix(50, 0, false, true, 1.6), 11.1, 200, 50, "Stage EAN50");
    expect(isComputable(run(s, { type: "setTanks", tanks: [deco] }))).toBe(false);
    expect(isComputable(run(s, { type: "setTanks", tanks: [airTank()] }))).toBe(true);
    expect(isComputable(run(s, { type: "setCircuitType", circuitType: "closed" }))).toBe(true);
    expect(
      isComputable(run(s, { type: "setTanks", tanks: [airTank()] }, { type: "setBottomTimeText", text: "0" })),
    ).toBe(false);
  });

  it("multi-level: deepest level and summed durations; closed circuit: a diluent reference tank", () => {
    const s = run(
      initialPlannerState(false),
      { type: "setCircuitType", circuitType: "closed" },
      { type: "toggleMultiLevel", maxDepth: 0, bottomTime: 0, levelId: "x" },
      {
        type: "setLevels",
        levels: [
          { id: "b", depth: 30, duration: 10, order: 1 },
          { id: "a", depth: 40, duration: 20, order: 0 },
        ],
      },
      { type: "updateBailout", changes: { enabled: true } },
    );
    const input = buildPlanInput(s);
    expect([input.maxDepth, input.bottomTime, input.levels?.map((l) => l.id)]).toEqual([40, 30, ["a", "b"]]);
    expect(input.tanks).toHaveLength(1);
    expect(input.tanks[0]).toMatchObject({ name: "Diluent (ref)", volume: 3, startPressure: 200, reservePressure: 50 });
    expect(input.circuitType).toBe("closed");
    expect(input.bailoutConfig).toBeUndefined(); // no bailout tank yet
  });

  it("one engine call gives a rebreather plan with its bailout; a linked dive carries its CNS and OTU", () => {
    let s = run(
      initialPlannerState(false),
      { type: "setCircuitType", circuitType: "closed" },
      { type: "setDepthText", text: "45" },
      { type: "setBottomTimeText", text: "25" },
      { type: "setDiluent", diluent: createGasMix(18, 45, true, false) },
    );
    expect(computePlan(s)!.result.bailoutResult).toBeUndefined();
    const bailoutTanks = [
      createTank(createGasMix(18, 45, true, false), 11.1, 200, 50, "Tx18/45"),
      createTank(createGasMix(50, 0, false, true, 1.6), 11.1, 200, 50, "EAN50"),
    ];
    s = run(s, { type: "updateBailout", changes: { enabled: true, bailoutTanks } });
    const { input, result } = computePlan(s)!;
    expect(input.bailoutConfig?.bailoutTanks).toEqual(bailoutTanks);
    expect(result.bailoutResult?.gasRequirements.length).toBeGreaterThan(0);

    const tissues = result.finalTissueState!;
    const linked = run(s, {
      type: "updatePreviousDive",
      changes: { enabled: true, tissues, surfaceIntervalMinutes: 90, cnsPercent: 40, otu: 60 },
    });
    expect(buildPlanInput(linked)).toMatchObject({
      previousDiveTissues: tissues,
      surfaceIntervalMinutes: 90,
      previousDiveCnsPercent: 40,
      previousDiveOtu: 60,
    });
    const unknown = run(linked, { type: "updatePreviousDive", changes: { cnsPercent: null, otu: null } });
    expect("previousDiveCnsPercent" in buildPlanInput(unknown)).toBe(false);
    const off = run(linked, { type: "updatePreviousDive", changes: { enabled: false } });
    expect(buildPlanInput(off).previousDiveTissues).toBeUndefined();
  });
});

describe("usePlanner", () => {
  let planner: PlannerController;
  let client = plannerTestClient();
  function Probe({ compute, storeKey }: { compute: (s: PlannerInputs) => ComputedPlan | null; storeKey?: string }) {
    planner = usePlanner({ compute, client, draftKey: storeKey });
    return null;
  }

  it("computes once, with the last values, after rapid edits; clears when no longer computable", async () => {
    client = plannerTestClient({ measurement_system: "metric", gf_low: 35, gf_high: 80 });
    const plan = { input: {}, result: { isValid: true, errors: [] } } as unknown as ComputedPlan;
    const compute = vi.fn((s: PlannerInputs) => (s.depthText ? plan : null));
    await renderSignedIn(<Probe compute={compute} />, client);
    expect(planner.state.settings).toMatchObject({ gfLow: 35, gfHigh: 80 });
    act(() => planner.dispatch({ type: "setTanks", tanks: [airTank()] }));
    act(() => planner.dispatch({ type: "setBottomTimeText", text: "20" }));
    for (const text of ["4", "40", "45"]) act(() => planner.dispatch({ type: "setDepthText", text }));
    await settle(150);
    expect(compute).not.toHaveBeenCalled();
    await settle(250);
    expect(compute).toHaveBeenCalledTimes(1);
    expect(compute.mock.calls[0][0].depthText).toBe("45");
    expect(planner.canSave).toBe(true);
    act(() => planner.dispatch({ type: "setDepthText", text: "" }));
    expect(planner.state.computed).toBeNull();
  });

  it("computes the plan it opens on and a whole plan loaded into it at once; the diver's edits wait", async () => {
    client = plannerTestClient({ measurement_system: "metric" });
    const key = draftKey(1);
    writeDraft(
      key,
      run(
        initialPlannerState(false),
        { type: "setDepthText", text: "40" },
        { type: "setBottomTimeText", text: "20" },
        { type: "setTanks", tanks: [airTank()] },
      ),
    );
    const plan = { input: {}, result: { isValid: true, errors: [] } } as unknown as ComputedPlan;
    const compute = vi.fn((_: PlannerInputs) => plan);
    const depths = () => compute.mock.calls.map(([s]) => s.depthText);
    await renderSignedIn(<Probe compute={compute} storeKey={key} />, client);
    await settle(0);
    expect(depths()).toEqual(["40"]);
    act(() => planner.dispatch({ type: "setDepthText", text: "45" }));
    await settle(150);
    expect(depths()).toEqual(["40"]);
    await settle(250);
    expect(depths()).toEqual(["40", "45"]);
    act(() => planner.dispatch({ type: "loadSnapshot", snapshot: { depthText: "30" } }));
    await settle(0);
    expect(depths()).toEqual(["40", "45", "30"]);
  });

  it("follows the imperial preference: feet, useImperial on, texts rewritten", async () => {
    client = plannerTestClient({ measurement_system: "imperial" });
    await renderSignedIn(<Probe compute={() => null} />, client);
    expect(planner.state.depthUnit).toBe("feet");
    expect(planner.state.settings.useImperial).toBe(true);
    expect(planner.pressureUnit).toBe("psi");
  });
});
