import { beforeAll, describe, expect, it } from "vitest";
import { createGasMix, createTank, defaultPlannerSettings, type DivePlanInput } from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { initialPlannerInputs } from "../state/reducer";
import { buildPlanInput, computePlan, deriveInputs } from "../state/request";
import type { PlannerInputs } from "../state/types";
import {
  buildPlanDocument,
  documentPlanInput,
  documentTissueState,
  inputsFromPlanDocument,
  inputsFromSharedDocument,
  type PlanDocument,
} from "./planDocument";

beforeAll(async () => {
  await loadTestEngine();
});

function airAndEan50(): PlannerInputs {
  const inputs = initialPlannerInputs(false);
  return {
    ...inputs,
    depthText: "40",
    bottomTimeText: "20",
    tanks: [
      createTank(createGasMix(21, 0, true, false), 30, 232, 50, "Back Gas"),
      createTank(createGasMix(50, 0, false, true, 1.6), 11, 200, 50, "Stage"),
    ],
  };
}

function save(inputs: PlannerInputs, name = "Reef"): PlanDocument {
  const computed = computePlan(inputs);
  const doc = buildPlanDocument(inputs, computed?.result ?? null, name, 4);
  if (!doc) throw new Error("no document: " + JSON.stringify(computed?.result.errors));
  return doc;
}

const roundTrip = (doc: unknown) => JSON.parse(JSON.stringify(doc)) as Record<string, unknown>;

describe("building the document", () => {
  it("is built only from a valid result", () => {
    const inputs = airAndEan50();
    expect(buildPlanDocument(inputs, null, "x", null)).toBeNull();
    const invalid = { ...computePlan(inputs)!.result, isValid: false };
    expect(buildPlanDocument(inputs, invalid, "x", null)).toBeNull();
  });

  it("stores the single-level fields, the results and the levels of a multi-level plan", () => {
    const inputs = airAndEan50();
    inputs.depthText = "25";
    inputs.bottomTimeText = "15";
    inputs.multiLevel = true;
    inputs.levels = [
      { id: "level-1", depth: 40, duration: 20, order: 0 },
      { id: "level-2", depth: 15, duration: 10, order: 1, gasId: inputs.tanks[1].gas.id },
    ];
    const doc = save(inputs);
    expect(doc).toMatchObject({
      name: "Reef",
      folder_id: 4,
      max_depth: 25,
      bottom_time: 15,
      total_bottom_time: 30,
      circuit_type: "open",
      multi_level: true,
      levels: [
        { depth: 40, duration: 20, order: 0, tank_index: null },
        { depth: 15, duration: 10, order: 1, tank_index: 1 },
      ],
      previous_dive: null,
      environment: { water_type: "salt", altitude: 0 },
      tanks: [
        { name: "Back Gas", gas: { name: "Air", o2: 21, he: 0, is_bottom_gas: true, is_deco_gas: false } },
        { name: "Stage", volume: 11, start_pressure: 200, reserve_pressure: 50 },
      ],
    });
    expect(doc.diver_profile).toMatchObject({
      gf_low: 30,
      gf_high: 70,
      active_ppo2: 1.4,
      ascent_speed_between_deco_stops: 3,
      use_imperial: false,
      emergency_stress_factor: 2,
    });
    expect(Object.keys(doc.diver_profile)).toHaveLength(19);
    expect(doc.segments[0]).toEqual(
      expect.objectContaining({ type: "descent", start_depth: 0, end_depth: 40, gas_name: "Air" }),
    );
    expect(doc.final_tissue_state?.n2).toHaveLength(16);
    expect("ccr_config" in doc).toBe(false);
  });

  it("writes the rebreather blocks in camel case inside snake-case keys", () => {
    const inputs = { ...airAndEan50(), circuitType: "closed" as const };
    inputs.bailout = {
      enabled: true,
      stressFactor: 2.5,
      bailoutTanks: [createTank(createGasMix(21, 0, true, false), 11, 200, 50, "Bailout")],
    };
    const doc = save(inputs);
    expect(doc.ccr_config).toEqual({
      setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 0 },
      diluent: { o2: 21, he: 0, name: "Air" },
      diluentTank: { volume: 3, startPressure: 200, reservePressure: 50 },
      o2Tank: { volume: 3, startPressure: 200, reservePressure: 50 },
      metabolicRate: 0.85,
    });
    expect(doc.bailout_config).toEqual({
      enabled: true,
      stressFactor: 2.5,
      bailoutTanks: [
        {
          name: "Bailout",
          volume: 11,
          startPressure: 200,
          reservePressure: 50,
          gas: { o2: 21, he: 0, name: "Air", isBottomGas: true, isDecoGas: false },
        },
      ],
    });
    expect(doc.bailout_result?.gasRequirements.length).toBeGreaterThan(0);
    inputs.bailout = { ...inputs.bailout, enabled: false };
    expect(save(inputs).bailout_config).toBeNull();
  });
});

describe("loading a document", () => {
  const current = () => airAndEan50();

  it.each([
    ["empty document", {}, { depthText: "0", bottomTimeText: "", altitudeText: "0", depthUnit: "meters", tanks: 2 }],
    [
      "imperial depth and altitude",
      { max_depth: 30.48, bottom_time: 25, environment: { altitude: 304.8 }, diver_profile: { use_imperial: true } },
      // Whole feet in the fields; the dive keeps the stored metres.
      { depthText: "100", bottomTimeText: "25", altitudeText: "1000", depthUnit: "feet", tanks: 2, altitude: 304.8 },
    ],
    [
      "imperial depth that is no whole number of feet",
      { max_depth: 30, bottom_time: 25, diver_profile: { use_imperial: true } },
      { depthText: "98", depthUnit: "feet", tanks: 2, maxDepth: 30 },
    ],
    [
      "fresh water at altitude",
      { max_depth: 18, bottom_time: 40, environment: { water_type: "fresh", altitude: 5000 } },
      { depthText: "18", altitudeText: "5000", waterType: "fresh", altitude: 4000, tanks: 2 },
    ],
    ["one tank replaces the list", { tanks: [{ gas: { o2: 32 } }] }, { tanks: 1 }],
  ])("%s", (_label, doc, expected) => {
    const next = inputsFromPlanDocument(doc, current());
    const { tanks, waterType, altitude, maxDepth, ...texts } = expected as Record<string, unknown>;
    expect(next).toMatchObject(texts);
    if (maxDepth !== undefined) expect(deriveInputs(next).maxDepth).toBe(maxDepth);
    expect(next.tanks).toHaveLength(tanks as number);
    if (waterType) expect(next.environment.waterType).toBe(waterType);
    if (altitude !== undefined) expect(next.environment.altitude).toBe(altitude);
  });

  it("rebuilds tanks and settings with the fallbacks of absent fields", () => {
    const next = inputsFromPlanDocument(
      { tanks: [{ gas: { o2: 50, is_deco_gas: true, is_bottom_gas: false } }, {}], diver_profile: { gf_low: 0 } },
      current(),
    );
    const [deco, plain] = next.tanks;
    expect(deco).toMatchObject({ name: "Tank", volume: 12, startPressure: 200, reservePressure: 50 });
    expect(deco.gas).toMatchObject({ o2: 50, he: 0, isDecoGas: true, isBottomGas: false, mod: 22 });
    expect(plain.gas).toMatchObject({ o2: 21, he: 0, isBottomGas: true, isDecoGas: false });
    expect(deco.id).not.toBe(plain.id);
    // A present 0 is taken as 0; absent settings fall back to the defaults.
    expect(next.settings).toEqual({ ...defaultPlannerSettings(), gfLow: 0, useImperial: false });
  });

  it("keeps the settings when the document has no diver profile", () => {
    const before = current();
    before.settings = { ...before.settings, gfLow: 45 };
    expect(inputsFromPlanDocument({ max_depth: 20 }, before).settings.gfLow).toBe(45);
  });

  it("loads the circuit, rebreather inputs and bailout by the document's fields", () => {
    const before = current();
    const closed = inputsFromPlanDocument(
      {
        circuit_type: "closed",
        ccr_config: { setpoint: { highSetpoint: 1.2 }, diluent: { o2: 10, he: 50 }, o2Tank: {} },
        bailout_config: { enabled: true, bailoutTanks: [{ gas: {} }] },
      },
      before,
    );
    expect(closed.circuitType).toBe("closed");
    expect(closed.setpoint).toEqual({ lowSetpoint: 0.7, highSetpoint: 1.2, switchDepth: 0 });
    expect(closed.diluent).toMatchObject({ o2: 10, he: 50, isBottomGas: true });
    expect(closed.diluentTank).toBe(before.diluentTank); // no diluentTank: kept
    expect(closed.o2Tank).toMatchObject({ name: "O₂", volume: 3, reservePressure: 35 });
    expect(closed.metabolicRate).toBe(0.85);
    expect(closed.bailout).toMatchObject({ enabled: true, stressFactor: 2 });
    expect(closed.bailout.bailoutTanks[0]).toMatchObject({ name: "Bailout", volume: 11, reservePressure: 50 });

    const withBailout = { ...before, bailout: closed.bailout };
    expect(inputsFromPlanDocument({ circuit_type: "closed" }, withBailout).bailout).toBe(closed.bailout);
    expect(
      inputsFromPlanDocument({ circuit_type: "closed", bailout_config: { enabled: false } }, withBailout).bailout,
    ).toEqual({ enabled: false, bailoutTanks: [], stressFactor: 2 });
    expect(inputsFromPlanDocument({ circuit_type: "weird" }, withBailout)).toMatchObject({
      circuitType: "open",
      bailout: { enabled: false, bailoutTanks: [], stressFactor: 2 },
    });
    const dilTank = inputsFromPlanDocument(
      { circuit_type: "closed", ccr_config: { diluent: { o2: 18, he: 45 }, diluentTank: { volume: 2 } } },
      before,
    ).diluentTank;
    expect(dilTank).toMatchObject({ name: "Diluent (Tx18/45)", volume: 2, startPressure: 200, reservePressure: 35 });
  });

  it("leaves levels and the previous dive unchanged for documents without them", () => {
    const before = { ...current(), multiLevel: true, levels: [{ id: "level-9", depth: 12, duration: 5, order: 0 }] };
    before.previousDive = { ...before.previousDive, enabled: true, surfaceIntervalMinutes: 90 };
    const next = inputsFromPlanDocument({ max_depth: 25, bottom_time: 15 }, before);
    expect(next.multiLevel).toBe(true);
    expect(next.levels).toBe(before.levels);
    expect(next.previousDive).toBe(before.previousDive);
  });
});

describe("a saved dive comes back as the same dive", () => {
  function reload(inputs: PlannerInputs) {
    const doc = roundTrip(save(inputs));
    const fresh = initialPlannerInputs(false);
    return { doc, loaded: inputsFromPlanDocument(doc, fresh, 1000) };
  }
  const schedule = (inputs: PlannerInputs) => {
    const r = computePlan(inputs)!.result;
    return { runtime: r.totalRuntime, deco: r.totalDecoTime, stops: r.decoStops.map((s) => [s.depth, s.duration]) };
  };

  it("multi-level with a level on the deco gas", () => {
    const inputs = airAndEan50();
    inputs.depthText = "25";
    inputs.bottomTimeText = "15";
    inputs.multiLevel = true;
    inputs.levels = [
      { id: "level-1", depth: 40, duration: 15, order: 0 },
      { id: "level-2", depth: 30, duration: 10, order: 1 },
      { id: "level-3", depth: 15, duration: 10, order: 2, gasId: inputs.tanks[1].gas.id },
    ];
    const { loaded } = reload(inputs);
    expect(loaded.multiLevel).toBe(true);
    expect(loaded.levels.map((l) => [l.id, l.depth, l.duration, l.order])).toEqual([
      ["level-1", 40, 15, 0],
      ["level-2", 30, 10, 1],
      ["level-3", 15, 10, 2],
    ]);
    expect(loaded.levels[2].gasId).toBe(loaded.tanks[1].gas.id);
    expect([loaded.depthText, loaded.bottomTimeText]).toEqual(["25", "15"]);
    expect(schedule(loaded)).toEqual(schedule(inputs));
  });

  it("a repetitive dive keeps the earlier dive's tissues and interval", () => {
    const first = airAndEan50();
    const tissues = computePlan(first)!.result.finalTissueState!;
    const second = { ...airAndEan50(), depthText: "30", bottomTimeText: "20" };
    second.previousDive = {
      enabled: true,
      surfaceIntervalMinutes: 45,
      planId: 7,
      planName: "Morning",
      loggedDive: null,
      tissues,
      cnsPercent: null,
      otu: null,
    };
    const { doc, loaded } = reload(second);
    expect(documentTissueState(doc)).not.toBeNull();
    expect(loaded.previousDive).toEqual(second.previousDive);
    expect(schedule(loaded)).toEqual(schedule(second));
    const fresh = { ...second, previousDive: { ...second.previousDive, enabled: false } };
    expect(schedule(loaded).deco).toBeGreaterThan(schedule(fresh).deco);
  });

  it("a single dive saved without a previous dive switches a present link off", () => {
    const before = initialPlannerInputs(false);
    before.previousDive = {
      ...before.previousDive,
      enabled: true,
      tissues: { n2: Array(16).fill(1), he: Array(16).fill(0) },
    };
    const next = inputsFromPlanDocument(roundTrip(save(airAndEan50())), before);
    expect(next.previousDive).toMatchObject({ enabled: false, tissues: null });
  });
});

describe("loading a shared document", () => {
  it("takes the circuit and rebreather inputs but keeps bailout and the previous dive", () => {
    const before = airAndEan50();
    const shared = {
      circuit_type: "closed",
      ccr_config: { setpoint: { lowSetpoint: 0.8 }, diluent: { o2: 18, he: 45 }, metabolicRate: 1 },
      previous_dive: null,
      max_depth: 60,
      bottom_time: 20,
    };
    const next = inputsFromSharedDocument(shared, before);
    expect(next).toMatchObject({ circuitType: "closed", depthText: "60", metabolicRate: 1 });
    expect(next.diluent).toMatchObject({ o2: 18, he: 45 });
    expect(next.bailout).toBe(before.bailout);
    expect(next.previousDive).toBe(before.previousDive);
    expect(inputsFromSharedDocument({ circuit_type: "open" }, { ...before, circuitType: "closed" }).circuitType).toBe(
      "open",
    );
  });
});

describe("the stored engine request", () => {
  const legacy = (doc: PlanDocument) => {
    const { plan_input: _input, ...rest } = roundTrip(doc) as unknown as PlanDocument;
    return roundTrip(rest);
  };
  const ean50 = (inputs: PlannerInputs) => inputs.tanks.find((t) => t.gas.o2 === 50)!.gas;

  it("is the request the result answered, and a loaded document plans again from exactly it", () => {
    const cases: [string, () => PlannerInputs][] = [
      ["air + EAN50", airAndEan50],
      [
        "feet, altitude and a previous dive",
        () => {
          const first = airAndEan50();
          const r = computePlan(first)!.result;
          const inputs = { ...airAndEan50(), depthText: "100", depthUnit: "feet" as const, bottomTimeText: "25" };
          inputs.settings = { ...inputs.settings, useImperial: true };
          inputs.environment = { waterType: "fresh", altitude: 1234.5 };
          inputs.previousDive = {
            enabled: true,
            surfaceIntervalMinutes: 75,
            planId: 3,
            planName: "Morning",
            loggedDive: null,
            tissues: r.finalTissueState!,
            cnsPercent: r.cnsOxygenPercent,
            otu: r.otuUnits,
          };
          return inputs;
        },
      ],
      [
        "rebreather with bailout",
        () => {
          const inputs = { ...initialPlannerInputs(false), circuitType: "closed" as const, depthText: "45" };
          inputs.bottomTimeText = "25";
          inputs.diluent = createGasMix(18, 45, true, false);
          inputs.bailout = {
            enabled: true,
            stressFactor: 2,
            bailoutTanks: [createTank(createGasMix(50, 0, false, true, 1.6), 11.1, 200, 50, "EAN50")],
          };
          return inputs;
        },
      ],
    ];
    for (const [name, make] of cases) {
      const inputs = make();
      const computed = computePlan(inputs)!;
      const doc = roundTrip(buildPlanDocument(inputs, computed.result, name, null));
      expect(doc.plan_input, name).toEqual(roundTrip(computed.input));
      const loaded = inputsFromPlanDocument(doc, initialPlannerInputs(false));
      expect(roundTrip(buildPlanInput(loaded)), name).toEqual(doc.plan_input);
      expect(documentPlanInput(doc), name).toEqual(doc.plan_input);
      const shared = inputsFromSharedDocument({ ...doc, folder_id: undefined, previous_dive: undefined }, loaded);
      expect(roundTrip(buildPlanInput(shared)), name).toEqual(doc.plan_input);
    }
  });

  it("keeps a loaded gas's MOD: EAN50 at 1.6 bar stays 22 m (an older document rebuilds it with its own deco limit)", () => {
    const inputs = airAndEan50();
    expect(ean50(inputs).mod).toBe(22);
    const doc = save(inputs);
    const loaded = inputsFromPlanDocument(roundTrip(doc), initialPlannerInputs(false));
    expect(ean50(loaded).mod).toBe(22);
    const switches = (i: PlannerInputs) => computePlan(i)!.result.gasSwitches.map((g) => [g.depth, g.toGasName]);
    expect(switches(loaded)).toEqual(switches(inputs));
    expect(ean50(inputsFromPlanDocument(legacy(doc), initialPlannerInputs(false))).mod).toBe(22);
  });

  it("an older document still gives its request, rebuilt from its fields as loading does", () => {
    const doc = legacy(save(airAndEan50()));
    const gases = (input: DivePlanInput | null) => input?.tanks.map((t) => [t.name, t.gas.name, t.gas.mod, t.volume]);
    const rebuilt = documentPlanInput(doc, 5);
    expect(rebuilt).toMatchObject({ maxDepth: 40, bottomTime: 20, diverProfile: { gfLow: 30, gfHigh: 70 } });
    expect(gases(rebuilt)).toEqual([
      ["Back Gas", "Air", 56, 30],
      ["Stage", "EAN50", 22, 11],
    ]);
    expect(documentPlanInput({ name: "empty" })).toBeNull();
  });

  it("a linked previous dive carries its own CNS and OTU into the request and the document", () => {
    const first = computePlan(airAndEan50())!.result;
    const second = { ...airAndEan50(), depthText: "30", bottomTimeText: "20" };
    second.previousDive = {
      enabled: true,
      surfaceIntervalMinutes: 45,
      planId: 7,
      planName: "Morning",
      loggedDive: null,
      tissues: first.finalTissueState!,
      cnsPercent: first.cnsOxygenPercent,
      otu: first.otuUnits,
    };
    const doc = save(second);
    expect(doc.previous_dive).toMatchObject({ cns_oxygen_percent: first.cnsOxygenPercent, otu_units: first.otuUnits });
    expect(doc.plan_input).toMatchObject({
      previousDiveCnsPercent: first.cnsOxygenPercent,
      previousDiveOtu: first.otuUnits,
      surfaceIntervalMinutes: 45,
    });
    const loaded = inputsFromPlanDocument(legacy(doc), initialPlannerInputs(false));
    expect(loaded.previousDive).toEqual(second.previousDive);
  });
});
