// Contingencies and plan files in the browser: a plan file imported into the planner, its
// contingency variants read from the screen and compared with what the command-line planner
// gives for each changed input, and the exported file planned again by the command line.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { appForTests, repoRoot, signedInPreset } from "./harness.mjs";

const cli = process.env.VODOZOR_CLI ?? join(repoRoot, "build/bin/vodozor-cli");
const scratch = mkdtempSync(join(tmpdir(), "vodozor-contingencies-e2e-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

const gas = (id, name, o2, he, bottom) => ({ id, name, o2, he, isBottomGas: bottom, isDecoGas: !bottom });
const TANKS = [
  { id: "t1", name: "Back Gas", gas: gas("g1", "Tx18/45", 18, 45, true), volume: 24, startPressure: 232 },
  { id: "t2", name: "Stage EAN50", gas: gas("g2", "EAN50", 50, 0, false), volume: 11, startPressure: 200 },
  { id: "t3", name: "Stage Oxygen", gas: gas("g3", "Oxygen", 100, 0, false), volume: 7, startPressure: 200 },
];
const INPUT = { maxDepth: 60, bottomTime: 20, tanks: TANKS };
const documentTank = (t) => ({
  name: t.name,
  gas: { name: t.gas.name, o2: t.gas.o2, he: t.gas.he, is_bottom_gas: t.gas.isBottomGas, is_deco_gas: t.gas.isDecoGas },
  volume: t.volume,
  start_pressure: t.startPressure,
  reserve_pressure: 50,
});
const PLAN_FILE = {
  format: "vodozor-plan",
  formatVersion: 1,
  document: { name: "Sixty", max_depth: 60, bottom_time: 20, circuit_type: "open", tanks: TANKS.map(documentTank) },
  input: INPUT,
};

function cliRuntime(input) {
  const file = join(scratch, `in-${Math.random()}.json`);
  writeFileSync(file, JSON.stringify(input));
  return JSON.parse(execFileSync(cli, ["plan", file], { encoding: "utf8" })).totalRuntime;
}

describe("contingencies and plan files", () => {
  const shared = appForTests({ withVerifiedUser: true, defaultTimeoutMs: 30000 });

  test("import a plan file, read six variants equal to plans made by hand, export it for the command line", async () => {
    const page = await shared.app.newPage("/dive-planner", { preset: signedInPreset(shared.login) });
    const file = join(scratch, "sixty.vodozor.json");
    writeFileSync(file, JSON.stringify(PLAN_FILE));
    await page.getByTestId("plan-file-input").setInputFiles(file);
    await page.getByTestId("contingencies-toggle").click();
    const rows = page.getByTestId("contingency-row");
    await rows.nth(6).waitFor();
    const kinds = await rows.evaluateAll((all) => all.map((r) => r.dataset.kind));
    assert.deepEqual(kinds, ["plan", "deeper", "longer", "deeperLonger", "lostGas", "lostGas", "halfTime"]);
    const byHand = [
      INPUT,
      { ...INPUT, maxDepth: 65 },
      { ...INPUT, bottomTime: 25 },
      { ...INPUT, maxDepth: 65, bottomTime: 25 },
      { ...INPUT, tanks: [TANKS[0], TANKS[2]] },
      { ...INPUT, tanks: [TANKS[0], TANKS[1]] },
      { ...INPUT, bottomTime: 10 },
    ];
    for (const [i, input] of byHand.entries()) {
      const shown = await rows.nth(i).getByTestId("contingency-runtime").textContent();
      assert.equal(shown, `${cliRuntime(input)} min`, `row ${kinds[i]}`);
    }
    await rows.nth(5).getByRole("button").click();
    const detail = page.getByTestId("contingency-detail");
    await detail.waitFor();
    // The variant's chart carries the planned dive dashed over it, named in its legend.
    await detail.locator(".profile-overlay path").first().waitFor();
    await detail.getByTestId("chart-overlay-legend").getByText("Planned dive").waitFor();
    if (process.env.VODOZOR_SHOTS) {
      await page
        .getByTestId("contingencies-panel")
        .screenshot({ path: join(process.env.VODOZOR_SHOTS, "contingencies.png") });
    }

    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Export plan file" }).click(),
    ]);
    const exported = join(scratch, "exported.vodozor.json");
    await download.saveAs(exported);
    assert.match(download.suggestedFilename(), /\.vodozor\.json$/);
    const planned = JSON.parse(execFileSync(cli, ["plan", exported], { encoding: "utf8" }));
    assert.equal(planned.totalRuntime, cliRuntime(INPUT));
    assert.equal(JSON.parse(readFileSync(exported, "utf8")).formatVersion, 1);

    // A foreign file changes nothing and says why.
    const foreign = join(scratch, "foreign.json");
    writeFileSync(foreign, JSON.stringify({ format: "other", formatVersion: 3 }));
    await page.getByTestId("plan-file-input").setInputFiles(foreign);
    await page.getByText("This file is not a Vodozor plan file.").waitFor();
    assert.equal(await rows.nth(0).getByTestId("contingency-runtime").textContent(), `${cliRuntime(INPUT)} min`);
    assert.deepEqual(shared.app.pageErrors, []);
  });
});
