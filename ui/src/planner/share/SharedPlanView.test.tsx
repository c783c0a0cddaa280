import { render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { loadTestEngine } from "../../test/engine";
import { planClient } from "../document/planService";
import { calculatePlanWithBailout, createGasMix, createTank, defaultPlannerSettings } from "../../engine/engine";
import type { DivePlanInput } from "../../engine/types";
import i18next from "../../i18n";
import { SharedPlanView, planSharedDocument, sharedDate } from "./SharedPlanView";

// Anyone signed out opens a shared plan.
vi.mock("../../account/session/AuthSession", () => ({ useAuth: () => ({ status: "signedOut" }) }));

beforeAll(async () => {
  await loadTestEngine();
});

describe("the shared view plans the shared dive again", () => {
  const input = (): DivePlanInput => {
    const air = createGasMix(21, 0, true, false);
    return {
      maxDepth: 40,
      bottomTime: 20,
      tanks: [
        createTank(air, 12, 200, 50, "Back Gas 1"),
        createTank(air, 12, 200, 50, "Back Gas 2"),
        createTank(createGasMix(50, 0, false, true), 11.1, 200, 50, "Stage EAN50"),
      ],
      diverProfile: defaultPlannerSettings(),
    };
  };

  it("from the engine request it holds, never from the figures stored beside it", () => {
    const request = input();
    const planned = planSharedDocument({
      name: "Stale",
      plan_input: request,
      total_deco_time: 999,
      total_runtime: 999,
      tank_consumption: [{ tank_name: "Back Gas", percent_used: 12 }],
    });
    const expected = calculatePlanWithBailout(request);
    expect(planned?.input).toEqual(request);
    expect(planned?.result.totalDecoTime).toBe(expected.totalDecoTime);
    expect(planned?.result.totalRuntime).toBe(expected.totalRuntime);
    expect(planned?.result.verdict).toEqual(expected.verdict);
  });

  it("rebuilds the request of an older share from its fields, and gives nothing for a share without a dive", () => {
    const older = planSharedDocument({
      max_depth: 30,
      bottom_time: 20,
      circuit_type: "open",
      tanks: [{ name: "Back Gas", gas: { o2: 32 }, volume: 12, start_pressure: 200, reserve_pressure: 50 }],
      total_deco_time: 999,
    });
    expect(older?.input.maxDepth).toBe(30);
    expect(older?.result.totalDecoTime).not.toBe(999);
    expect(planSharedDocument({})).toBeNull();
    expect(planSharedDocument("not a document")).toBeNull();
  });
});

describe("the shared view's plan settings", () => {
  const open = (): DivePlanInput => ({
    maxDepth: 30,
    bottomTime: 20,
    tanks: [createTank(createGasMix(32, 0, true, false), 12, 200, 50, "Back Gas")],
    diverProfile: defaultPlannerSettings(),
  });
  const closed = (): DivePlanInput => {
    const air = createGasMix(21, 0, true, false);
    return {
      maxDepth: 30,
      bottomTime: 20,
      tanks: [],
      diverProfile: defaultPlannerSettings(),
      circuitType: "closed",
      ccrConfig: {
        setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 15 },
        diluent: air,
        diluentTank: createTank(air, 3, 200, 50, "Diluent"),
        o2Tank: createTank(createGasMix(100, 0, false, false), 3, 200, 50, "Oxygen"),
        metabolicRate: 0.8,
      },
    };
  };

  it.each([
    ["open circuit: the breathing rates", open, ["SAC Rate", "Deco SAC Rate"], ["Low Setpoint", "O₂ Rate"]],
    [
      "rebreather: the loop's setpoints and oxygen use, no breathing rate",
      closed,
      ["Low Setpoint", "High Setpoint", "Switch Depth"],
      ["SAC Rate", "Deco SAC Rate"],
    ],
  ])("%s", async (_label, input, shown, absent) => {
    vi.spyOn(planClient, "fetchSharedPlan").mockResolvedValue({ name: "Shared", plan_input: input() });
    render(
      <MemoryRouter>
        <SharedPlanView token="t" />
      </MemoryRouter>,
    );
    const settings = (await screen.findByRole("heading", { name: "Plan Settings" })).parentElement as HTMLElement;
    const labels = Array.from(settings.querySelectorAll("dt"), (dt) => dt.textContent);
    for (const label of shown) expect(labels).toContain(label);
    for (const label of absent) expect(labels).not.toContain(label);
  });
});

describe("the shared plan's date", () => {
  it.each([
    ["en", "12/15/2026"],
    ["de", "15.12.2026"],
    ["ru", "15.12.2026"],
    ["fr", "15/12/2026"],
  ])("in %s: %s, whatever the system's language", async (language, text) => {
    await i18next.changeLanguage(language);
    try {
      expect(sharedDate("2026-12-15T12:00:00Z")).toBe(text);
    } finally {
      await i18next.changeLanguage("en");
    }
  });

  it.each([[null], ["not a date"], [42]])("%j: no date", (value) => {
    expect(sharedDate(value)).toBe("");
  });
});
