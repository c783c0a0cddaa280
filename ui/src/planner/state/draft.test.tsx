import { act, cleanup } from "@testing-library/react";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createGasMix, createTank, type Tank } from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { plannerTestClient, renderSignedIn, settle } from "../testing";
import { DRAFT_VERSION, DRAFT_WRITE_DELAY_MS, draftKey, draftOf, parseDraft, readDraft } from "./draft";
import { initialPlannerState, plannerReducer, type PlannerAction } from "./reducer";
import { usePlanner, type PlannerController } from "./usePlanner";
import type { PlannerState } from "./types";

beforeAll(async () => {
  await loadTestEngine();
});

beforeEach(() => {
  localStorage.clear();
});

const airTank = (): Tank => createTank(createGasMix(21, 0, true, false, 1.4), 12, 200, 50, "Back Gas");
const ean50 = (): Tank => createTank(createGasMix(50, 0, false, true, 1.6), 7, 200, 50, "EAN50");
const run = (state: PlannerState, ...actions: PlannerAction[]) => actions.reduce(plannerReducer, state);

/** A 40 m / 20 min dive on air with an EAN50 deco tank, open as saved plan 12. */
function loadedDive(): PlannerState {
  return run(
    initialPlannerState(false),
    { type: "setDepthText", text: "40" },
    { type: "setBottomTimeText", text: "20" },
    { type: "setTanks", tanks: [airTank(), ean50()] },
    { type: "updateSettings", changes: { gfLow: 35 } },
    { type: "setLoadedPlan", loadedPlan: { id: 12, name: "Wreck 40m", folderId: 3 } },
    { type: "markSaved" },
  );
}

const stored = (state: PlannerState) => JSON.parse(JSON.stringify(draftOf(state)));

describe("draft text", () => {
  it("gives back every input and the open plan it was written from", () => {
    const state = loadedDive();
    const draft = parseDraft(JSON.stringify(draftOf(state)))!;
    expect(draft.inputs.tanks).toEqual(state.tanks);
    expect(draft.inputs.settings).toEqual(state.settings);
    expect(draft.inputs.depthText).toBe("40");
    expect(draft.loadedPlan).toEqual({ id: 12, name: "Wreck 40m", folderId: 3 });
    expect(draft.loadedInput).toBe(state.loadedInput);
  });

  it.each([
    ["no draft", null],
    ["not JSON", "{tanks:"],
    ["another version", (s: PlannerState) => ({ ...stored(s), version: DRAFT_VERSION + 1 })],
    ["no version", (s: PlannerState) => ({ ...stored(s), version: undefined })],
    [
      "a tank without its volume",
      (s: PlannerState) => {
        const d = stored(s);
        delete d.inputs.tanks[0].volume;
        return d;
      },
    ],
    [
      "a depth text that is a number",
      (s: PlannerState) => {
        const d = stored(s);
        d.inputs.depthText = 40;
        return d;
      },
    ],
    [
      "an unknown circuit",
      (s: PlannerState) => {
        const d = stored(s);
        d.inputs.circuitType = "semi";
        return d;
      },
    ],
    [
      "a level without a depth",
      (s: PlannerState) => {
        const d = stored(s);
        d.inputs.levels = [{ id: "l", duration: 5, order: 0 }];
        return d;
      },
    ],
    [
      "missing settings",
      (s: PlannerState) => {
        const d = stored(s);
        delete d.inputs.settings;
        return d;
      },
    ],
    [
      "a plan id that is text",
      (s: PlannerState) => ({ ...stored(s), loadedPlan: { id: "12", name: null, folderId: null } }),
    ],
  ])("%s is no draft, and is removed from the store", (_, make) => {
    const key = draftKey(4);
    const value = typeof make === "function" ? JSON.stringify(make(loadedDive())) : make;
    if (value !== null) localStorage.setItem(key, value);
    expect(readDraft(key)).toBeNull();
    expect(localStorage.getItem(key)).toBeNull();
  });
});

describe("unsaved changes of an open saved plan", () => {
  let planner: PlannerController;
  let client = plannerTestClient();
  function Probe() {
    planner = usePlanner({ client, compute: () => null });
    return null;
  }

  it("follow the request a save would store: an edit marks them, undoing it or saving clears them", async () => {
    client = plannerTestClient();
    await renderSignedIn(<Probe />, client);
    const dispatch = (action: PlannerAction) => act(() => planner.dispatch(action));
    const dive = loadedDive();
    dispatch({ type: "loadSnapshot", snapshot: dive });
    dispatch({ type: "setLoadedPlan", loadedPlan: dive.loadedPlan });
    dispatch({ type: "markSaved" });
    expect(planner.unsavedChanges).toBe(false);

    const steps: [PlannerAction, boolean][] = [
      [{ type: "setDepthText", text: "42" }, true],
      [{ type: "setDepthText", text: "40" }, false],
      [{ type: "updateSettings", changes: { gfHigh: 85 } }, true],
      [{ type: "updateSettings", changes: { gfHigh: 70 } }, false],
      [{ type: "setTanks", tanks: dive.tanks.slice(0, 1) }, true],
      [{ type: "markSaved" }, false],
      // What a save does not store (the export state) is no change.
      [{ type: "updateExportState", changes: { diveName: "Slate copy" } }, false],
      [{ type: "setWaterType", waterType: "fresh" }, true],
      // A plan that is not a saved one has nothing to compare with.
      [{ type: "setLoadedPlan", loadedPlan: { id: null, name: "From a file", folderId: null } }, false],
    ];
    for (const [action, unsaved] of steps) {
      dispatch(action);
      expect([action.type, planner.unsavedChanges]).toEqual([action.type, unsaved]);
    }
  });
});

describe("the planner's draft", () => {
  let planner: PlannerController;
  let client = plannerTestClient();
  function Probe({ storeKey }: { storeKey: string }) {
    planner = usePlanner({ client, compute: () => null, draftKey: storeKey });
    return null;
  }
  const open = async (storeKey: string) => {
    cleanup();
    await renderSignedIn(<Probe storeKey={storeKey} />, client);
  };

  it("is written after the diver's edits only, and a later visit opens on it instead of the profile", async () => {
    client = plannerTestClient({ measurement_system: "metric", gf_low: 40, gf_high: 85 });
    const key = draftKey(1);
    await open(key);
    expect(planner.state.settings).toMatchObject({ gfLow: 40, gfHigh: 85 });
    await settle(DRAFT_WRITE_DELAY_MS + 50);
    // A first visit the diver has not touched keeps following the profile.
    expect(localStorage.getItem(key)).toBeNull();

    act(() => planner.dispatch({ type: "setDepthText", text: "40" }));
    act(() => planner.dispatch({ type: "updateSettings", changes: { gfLow: 30 } }));
    act(() => planner.dispatch({ type: "setLoadedPlan", loadedPlan: { id: 9, name: "Reef", folderId: null } }));
    act(() => planner.dispatch({ type: "markSaved" }));
    await settle(DRAFT_WRITE_DELAY_MS + 50);
    expect(readDraft(key)?.inputs.depthText).toBe("40");

    act(() => planner.dispatch({ type: "setBottomTimeText", text: "25" }));
    // Leaving the screen writes at once what is still waiting.
    await open(key);
    expect(planner.state).toMatchObject({
      depthText: "40",
      bottomTimeText: "25",
      loadedPlan: { id: 9, name: "Reef", folderId: null },
    });
    // The profile (GF 40/85) read again on opening does not replace the draft's settings.
    expect(planner.state.settings).toMatchObject({ gfLow: 30, gfHigh: 85 });
    expect(planner.unsavedChanges).toBe(true);

    // Another account sees nothing of it.
    await open(draftKey(2));
    expect(planner.state.depthText).toBe("");
    expect(planner.state.loadedPlan.id).toBeNull();
  });

  it("is forgotten by a new plan, and not written again when the screen goes", async () => {
    client = plannerTestClient();
    const key = draftKey(1);
    await open(key);
    act(() => planner.dispatch({ type: "setDepthText", text: "30" }));
    await settle(DRAFT_WRITE_DELAY_MS + 50);
    expect(readDraft(key)).not.toBeNull();
    act(() => planner.dispatch({ type: "setDepthText", text: "35" }));
    act(() => planner.discardDraft());
    cleanup();
    expect(localStorage.getItem(key)).toBeNull();
  });
});
