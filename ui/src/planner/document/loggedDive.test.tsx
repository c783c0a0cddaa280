import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import {
  callEngine,
  createGasMix,
  createTank,
  type DivePlanInput,
  type DivePlanResult,
  type Tank,
  type TissueState,
} from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { DivePlanner } from "../DivePlanner";
import { openReplanInPlanner, setLoggedDiveAsPreviousDive } from "../index";
import { buildPlanFile, readPlanFileText } from "../planFile/planFile";
import { PlanReport } from "../report/PlanReport";
import { draftKey, draftOf, parseDraft, stateFromDraft } from "../state/draft";
import { initialPlannerInputs, initialPlannerState, plannerReducer, type PlannerAction } from "../state/reducer";
import { buildPlanInput, computePlan } from "../state/request";
import type { LoggedPreviousDive, PlannerState } from "../state/types";
import { plannerTestClient, renderSignedIn, settle } from "../testing";
import {
  buildPlanDocument,
  carriedFromEarlierDive,
  documentEarlierDive,
  documentPlanInput,
  inputsFromPlanDocument,
  inputsFromReplan,
  loggedDiveLink,
} from "./planDocument";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../..");
const log = fs.readFileSync(path.join(root, "engine/tests/logs/two-dives.uddf"), "utf8");

interface Replan {
  isValid: boolean;
  input: DivePlanInput;
  plan: DivePlanResult;
}
interface Replay {
  finalTissueState: TissueState;
  cnsOxygenPercent: number;
  otuUnits: number;
}

let replan: Replan;
let replay: Replay;

beforeAll(async () => {
  await loadTestEngine();
  replan = callEngine<Replan>("replanFromLoggedDive", { log, dive: 1, minute: 20 });
  replay = callEngine<Replay>("replayLoggedDive", { log, dive: 1 });
});

beforeEach(() => localStorage.clear());

const logged = (): LoggedPreviousDive => ({
  name: "Wreck",
  finalTissueState: replay.finalTissueState,
  cnsOxygenPercent: replay.cnsOxygenPercent,
  otuUnits: replay.otuUnits,
  endedAt: "2026-05-01T10:05:00",
});
const run = (state: PlannerState, ...actions: PlannerAction[]) => actions.reduce(plannerReducer, state);
const json = <T,>(value: T): T => JSON.parse(JSON.stringify(value)) as T;

/** The planner holding the ascent from minute 20 of the fixture's first dive. */
function replanState(): PlannerState {
  const inputs = inputsFromReplan({ input: replan.input, name: "Wreck", minute: 20 }, initialPlannerInputs(false));
  return run(initialPlannerState(false), { type: "startPlan", inputs });
}

describe("an ascent continued from a logged dive", { timeout: 20000 }, () => {
  it("asks the engine exactly what the engine planned, and gets the same schedule", () => {
    expect(replan.isValid).toBe(true);
    const state = replanState();
    expect(buildPlanInput(state)).toEqual(replan.input);
    const computed = computePlan(state)!;
    expect(computed.result.totalRuntime).toBe(replan.plan.totalRuntime);
    expect(computed.result.decoStops).toEqual(replan.plan.decoStops);
    expect(computed.result.segments).toEqual(replan.plan.segments);
  });

  it.each([
    ["the draft", (s: PlannerState) => stateFromDraft(parseDraft(JSON.stringify(draftOf(s)))!, false)],
    [
      "a saved document",
      (s: PlannerState) => {
        const doc = json(buildPlanDocument(s, computePlan(s)!.result, "Ascent", null)!);
        return run(initialPlannerState(false), { type: "loadSnapshot", snapshot: inputsFromPlanDocument(doc, s) });
      },
    ],
    [
      "a plan file",
      (s: PlannerState) => {
        const file = buildPlanFile(s, computePlan(s), "Ascent")!;
        const reading = readPlanFileText(JSON.stringify(file));
        if (!("document" in reading)) throw new Error(`unreadable plan file: ${reading.problem}`);
        const snapshot = inputsFromPlanDocument(reading.document, initialPlannerInputs(false));
        return run(initialPlannerState(false), { type: "loadSnapshot", snapshot });
      },
    ],
  ])("comes back from %s as the same request, still marked as continued", (_, roundTrip) => {
    const back = roundTrip(replanState());
    expect(back.replan).toMatchObject({ name: "Wreck", minute: 20 });
    expect(buildPlanInput(back)).toEqual(replan.input);
  });

  it("keeps the request in a saved document, which a loaded ordinary plan then replaces", () => {
    const state = replanState();
    const doc = json(buildPlanDocument(state, computePlan(state)!.result, "Ascent", null)!);
    expect(doc.replan_origin).toEqual({ dive_name: "Wreck", minute: 20 });
    expect(documentPlanInput(doc)).toEqual(replan.input);
    expect(JSON.stringify(doc).length).toBeLessThan(64 * 1024);
    const ordinary = { ...doc, plan_input: { ...doc.plan_input, skipDescent: undefined, bottomTime: 10 } };
    delete ordinary.replan_origin;
    const loaded = inputsFromPlanDocument(json(ordinary), state);
    expect(loaded.replan).toBeNull();
  });

  it.each<[string, PlannerAction]>([
    ["depth", { type: "setDepthText", text: "10" }],
    ["bottom time", { type: "setBottomTimeText", text: "30" }],
    ["circuit", { type: "setCircuitType", circuitType: "closed" }],
    ["levels", { type: "toggleMultiLevel", maxDepth: 10, bottomTime: 10, levelId: "l" }],
    ["previous dive", { type: "updatePreviousDive", changes: { enabled: false, tissues: null } }],
  ])("keeps its %s fixed", (_, action) => {
    const state = replanState();
    expect(buildPlanInput(run(state, action))).toEqual(replan.input);
  });

  it("is named in the printed report", () => {
    const state = replanState();
    render(
      <PlanReport inputs={state} result={computePlan(state)!.result} title={null} sections={{}} now={new Date()} />,
    );
    expect(screen.getByTestId("report-replan").textContent).toBe("Ascent from minute 20 of Wreck at 40 m");
  });

  it("takes new settings and tanks into the same start", () => {
    const state = run(
      replanState(),
      { type: "updateSettings", changes: { gfHigh: 85 } },
      { type: "setTanks", tanks: [replan.input.tanks[0]] },
    );
    const request = buildPlanInput(state);
    expect(request.diverProfile.gfHigh).toBe(85);
    expect(request.tanks).toHaveLength(1);
    const { diverProfile: _p, tanks: _t, ...fixed } = request;
    const { diverProfile: _q, tanks: _u, ...expected } = replan.input;
    expect(fixed).toEqual(expected);
  });

  it("reads a draft written before logged dives as one without them", () => {
    const draft = json(draftOf(run(initialPlannerState(false), { type: "setDepthText", text: "30" })));
    const v1 = { ...draft, version: 1, inputs: { ...draft.inputs } } as Record<string, unknown>;
    delete (v1.inputs as Record<string, unknown>).replan;
    delete ((v1.inputs as Record<string, Record<string, unknown>>).previousDive as Record<string, unknown>).loggedDive;
    const read = parseDraft(JSON.stringify(v1))!;
    expect(read.inputs.replan).toBeNull();
    expect(read.inputs.previousDive.loggedDive).toBeNull();
    expect(read.inputs.depthText).toBe("30");
  });
});

describe("a logged dive as the previous dive", { timeout: 20000 }, () => {
  let nextDiveTanks: Tank[];
  beforeAll(() => {
    nextDiveTanks = [
      createTank(createGasMix(21, 0, true, false, 1.4), 24, 220, 50, "Back Gas"),
      createTank(createGasMix(50, 0, false, true, 1.6), 11, 200, 50, "EAN50"),
    ];
  });
  const nextDive = (previous: Partial<PlannerState["previousDive"]> | null) =>
    run(
      initialPlannerState(false),
      { type: "setDepthText", text: "30" },
      { type: "setBottomTimeText", text: "25" },
      { type: "setTanks", tanks: nextDiveTanks },
      ...(previous
        ? [{ type: "updatePreviousDive", changes: { ...previous, surfaceIntervalMinutes: 60 } } as const]
        : []),
    );

  it("gives the next plan what a saved plan with the same tissues, CNS and OTU gives it", () => {
    const saved = { final_tissue_state: replay.finalTissueState, cns_oxygen_percent: 7, otu_units: 21 };
    const afterSaved = nextDive({
      enabled: true,
      planId: 4,
      planName: "Morning",
      ...carriedFromEarlierDive(documentEarlierDive(saved)),
    });
    const afterLogged = nextDive(loggedDiveLink({ ...logged(), cnsOxygenPercent: 7, otuUnits: 21 }));
    const request = buildPlanInput(afterLogged);
    expect(request).toEqual(buildPlanInput(afterSaved));
    expect(request.previousDiveTissues).toEqual(replay.finalTissueState);
    expect(request).toMatchObject({ previousDiveCnsPercent: 7, previousDiveOtu: 21, surfaceIntervalMinutes: 60 });
    expect(computePlan(afterLogged)!.result).toEqual(computePlan(afterSaved)!.result);
  });

  it("makes the same dive longer in decompression than the same dive fresh", () => {
    const after = computePlan(nextDive(loggedDiveLink(logged())))!.result;
    const fresh = computePlan(nextDive(null))!.result;
    expect(after.totalDecoTime).toBeGreaterThan(fresh.totalDecoTime);
  });

  it.each([
    ["the draft", (s: PlannerState) => stateFromDraft(parseDraft(JSON.stringify(draftOf(s)))!, false)],
    [
      "a saved document",
      (s: PlannerState) => {
        const doc = json(buildPlanDocument(s, computePlan(s)!.result, "Second", null)!);
        return run(initialPlannerState(false), { type: "loadSnapshot", snapshot: inputsFromPlanDocument(doc, s) });
      },
    ],
  ])("is kept by %s with its name and end", (_, roundTrip) => {
    const state = nextDive(loggedDiveLink(logged()));
    const back = roundTrip(state);
    expect(back.previousDive.loggedDive).toEqual({ name: "Wreck", endedAt: "2026-05-01T10:05:00" });
    expect(buildPlanInput(back)).toEqual(buildPlanInput(state));
  });
});

describe("the planner screen taking a logged dive from the frame", { timeout: 20000 }, () => {
  async function openPlanner() {
    const client = plannerTestClient({ measurement_system: "metric" });
    await renderSignedIn(
      <MemoryRouter>
        <DivePlanner client={client} />
      </MemoryRouter>,
      client,
    );
  }

  it("opens a continued ascent after asking, when the planner holds a plan", async () => {
    await openPlanner();
    fireEvent.change(screen.getByTestId("depth-input"), { target: { value: "30" } });
    act(() => openReplanInPlanner({ input: replan.input, name: "Wreck", minute: 20 }));
    expect(screen.queryByTestId("replan-banner")).toBeNull();
    fireEvent.click(await screen.findByTestId("confirm-handoff-plan"));
    expect(screen.getByTestId("replan-title").textContent).toBe("Ascent from minute 20 of Wreck at 40 m");
    expect(screen.getByTestId("replan-start-depth").textContent).toBe("40 m");
    expect(screen.queryByTestId("circuit-switch")).toBeNull();
    expect(screen.queryByTestId("previous-dive-panel")).toBeNull();
    await settle(350);
    expect(screen.getByTestId("plan-results")).toBeTruthy();
    await settle(450);
    const stored = parseDraft(localStorage.getItem(draftKey(1)));
    expect(stored?.inputs.replan?.name).toBe("Wreck");
  });

  it("after a continued ascent, starts the next dive as a new plan following the logged dive", async () => {
    await openPlanner();
    // A new planner holds nothing to lose: no question.
    act(() => openReplanInPlanner({ input: replan.input, name: "Wreck", minute: 20 }));
    await screen.findByTestId("replan-banner");
    act(() => setLoggedDiveAsPreviousDive(logged()));
    fireEvent.click(await screen.findByTestId("confirm-handoff-plan"));
    expect(screen.queryByTestId("replan-banner")).toBeNull();
    expect(screen.getByTestId("previous-logged-dive").textContent).toContain("After Wreck");
    expect(screen.getByTestId("circuit-switch")).toBeTruthy();
  });

  it("shows a logged dive handed over as the previous dive, with the surface interval", async () => {
    setLoggedDiveAsPreviousDive(logged());
    await openPlanner();
    const panel = screen.getByTestId("previous-logged-dive");
    expect(panel.textContent).toContain("After Wreck");
    expect(screen.getByLabelText("h")).toBeTruthy();
  });
});
