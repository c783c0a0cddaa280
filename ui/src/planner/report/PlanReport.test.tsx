import { beforeAll, describe, expect, it } from "vitest";
import { render, screen, within } from "@testing-library/react";
import { loadTestEngine } from "../../test/engine";
import i18next from "../../i18n";
import { createGasMix, createTank } from "../../engine/engine";
import { formatFixed } from "../display";
import { decoTimeLabel, decoTimeValue } from "../results/decoTime";
import { initialPlannerInputs } from "../state/reducer";
import { computePlan } from "../state/request";
import type { PlannerInputs } from "../state/types";
import { PlanReport } from "./PlanReport";

beforeAll(async () => {
  await loadTestEngine();
});

const t = (key: string, values?: Record<string, unknown>) => i18next.t(key, values ?? {});

function airWithStage(): PlannerInputs {
  const air = createGasMix(21, 0, true, false);
  return {
    ...initialPlannerInputs(false),
    depthText: "40",
    bottomTimeText: "20",
    tanks: [
      createTank(air, 12, 200, 50, "Back Gas 1"),
      createTank(air, 12, 200, 50, "Back Gas 2"),
      createTank(createGasMix(50, 0, false, true), 11.1, 200, 50, "Stage EAN50"),
    ],
  };
}

const rowsOf = (table: HTMLElement) =>
  [...table.querySelectorAll("tbody tr")].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent));
const headOf = (table: HTMLElement) => [...table.querySelectorAll("thead th")].map((th) => th.textContent);

describe("the printable report", () => {
  it("shows the screen's verdict, deco time, rows and remaining gas, and says what its deco column means", () => {
    const inputs = airWithStage();
    const { result } = computePlan(inputs)!;
    render(<PlanReport inputs={inputs} result={result} title="Air 40" sections={{}} now={new Date(2026, 0, 2)} />);
    const report = screen.getByTestId("plan-report");
    expect(within(report).getByTestId("plan-verdict").dataset.level).toBe(result.verdict.level);
    expect(report.textContent).toContain(`${decoTimeLabel(result, t)}:${decoTimeValue(result, t)}`);

    const [plan, schedule, , consumption] = [...report.querySelectorAll("table")] as HTMLElement[];
    // The plan table: the runtime table's own rows (the switch names its new gas; the engine's ppO₂).
    const rows = rowsOf(plan);
    expect(rows).toHaveLength(result.segments.length);
    const at = result.segments.findIndex((s) => s.type === "gas_switch");
    expect(rows[at][0]).toBe("Air → EAN50");
    expect(rows.map((r) => r[5])).toEqual(result.segments.map((s) => formatFixed(s.ppo2, 2)));
    // The deco schedule's run time is the arrival at each stop, and is headed so.
    expect(headOf(schedule).at(-1)).toBe("Arrival");
    expect(rowsOf(schedule).map((r) => r[3])).toEqual(result.decoStops.map((s) => `${Math.round(s.runTime)} min`));
    expect(headOf(consumption)).toEqual([
      "Tanks",
      "Gas",
      "Used",
      "Above reserve",
      "Reserve",
      "Total",
      "% left (reserve incl.)",
    ]);
    expect(rowsOf(consumption).map((r) => [r[3], r[6]])).toEqual(
      result.tankConsumption.map((u) => [`${u.remainingAboveReserve} L`, `${u.percentRemaining}%`]),
    );
  });

  it("shows the oxygen carried from a previous dive beside this dive's own", () => {
    const inputs = airWithStage();
    const computed = computePlan(inputs)!;
    const result = {
      ...computed.result,
      residualCnsPercent: 20,
      totalCnsPercent: computed.result.cnsOxygenPercent + 20,
    };
    render(<PlanReport inputs={inputs} result={result} title={null} sections={{}} now={new Date(2026, 0, 2)} />);
    const text = screen.getByTestId("plan-report").textContent;
    expect(text).toContain("CNS from previous dive:20%");
    expect(text).toContain(`CNS total:${result.totalCnsPercent}%`);
  });
});
