// The planner in another language: figures written with the language's decimal comma, a comma typed
// into a number field read as the decimal separator, unit symbols in the language's letters, and the
// page's language named for hyphenation.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { appForTests, repoRoot, signedInPreset } from "./harness.mjs";

const scratch = mkdtempSync(join(tmpdir(), "vodozor-languages-e2e-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

/** A text of a language's catalogue file by its dotted key. */
function text(lang, file, key) {
  const tree = JSON.parse(readFileSync(join(repoRoot, "ui/src/i18n/locales", lang, file), "utf8"));
  return key.split(".").reduce((node, k) => node[k], tree);
}

const gas = (id, name, o2, bottom) => ({ id, name, o2, he: 0, isBottomGas: bottom, isDecoGas: !bottom });
const tank = (id, name, g, volume) => ({ id, name, gas: g, volume, startPressure: 232, reservePressure: 50 });
const AIR = gas("air", "Air", 21, true);
const EAN50 = gas("ean50", "EAN50", 50, false);
// 40 m for 20 min on a twin 12 L of air with an EAN50 stage: decompression stops and a gas switch.
const AIR_40 = {
  maxDepth: 40,
  bottomTime: 20,
  tanks: [tank("b1", "Back Gas 1", AIR, 12), tank("b2", "Back Gas 2", AIR, 12), tank("s1", "Stage EAN50", EAN50, 11.1)],
  diverProfile: {},
};

function planFile(name, input) {
  const file = join(scratch, `${name}.vodozor.json`);
  const document = { name, circuit_type: "open", plan_input: input };
  writeFileSync(file, JSON.stringify({ format: "vodozor-plan", formatVersion: 1, document, input }));
  return file;
}

// A decimal number written with a point: one or two decimals, not a German thousands group ("1.200").
const POINT_DECIMAL = /\d\.\d{1,2}(?!\d)/;

describe("the planner in other languages", () => {
  const shared = appForTests({ withVerifiedUser: true, defaultTimeoutMs: 30000 });

  async function plannerIn(lang) {
    const page = await shared.app.newPage("/dive-planner", {
      preset: signedInPreset(shared.login, { uiLanguage: lang }),
    });
    await page.getByTestId("depth-input").waitFor();
    await page.getByTestId("plan-file-input").setInputFiles(planFile(`air-40-${lang}`, AIR_40));
    await page.getByTestId("schedule-table").waitFor();
    await page.getByTestId("schedule-row").first().waitFor();
    return page;
  }

  test("German: decimal commas in the results, a comma typed into a field is a decimal separator", async () => {
    const page = await plannerIn("de");
    assert.equal(await page.evaluate(() => document.documentElement.lang), "de");
    const table = await page.getByTestId("schedule-table").innerText();
    assert.match(table, /\d,\d/);
    assert.doesNotMatch(table, POINT_DECIMAL);
    assert.doesNotMatch(await page.getByTestId("dive-planner").innerText(), POINT_DECIMAL);

    await page.getByRole("button", { name: new RegExp(text("de", "planner.json", "planner.settings.title")) }).click();
    const ppo2 = page.getByLabel(text("de", "planner.json", "planner.settings.fields.activePpo2.label"), {
      exact: true,
    });
    assert.match(await ppo2.inputValue(), /^\d,\d$/);
    await ppo2.fill("1,3");
    await ppo2.blur();
    // Read as 1.3 (a comma read otherwise would give 13, settled on the field's maximum 1.6).
    assert.equal(await ppo2.inputValue(), "1,3");
    assert.equal(await ppo2.getAttribute("aria-invalid"), null);
  });

  test("Russian: depths and times in Cyrillic unit symbols", async () => {
    const page = await plannerIn("ru");
    const table = await page.getByTestId("schedule-table").innerText();
    assert.match(table, /\d+ м/);
    assert.match(table, /мин/);
    assert.doesNotMatch(table, /\d+ m\b|\bmin\b/);
    assert.doesNotMatch(table, POINT_DECIMAL);
  });
});
