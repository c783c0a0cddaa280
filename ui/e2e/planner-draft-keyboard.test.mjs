// The planner keeps the diver's work: the draft survives another screen, a reload and belongs to
// one account; an open saved plan says whether it has unsaved changes. And a whole decompression
// plan is made with the keyboard alone, focus never falling to the page body.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after } from "node:test";
import { apiAs, appForTests, createVerifiedUser, repoRoot, signedInPreset, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 30_000, withVerifiedUser: true });
const cli = join(repoRoot, "build/bin/vodozor-cli");
const scratch = mkdtempSync(join(tmpdir(), "vodozor-e2e-draft-"));
after(() => rmSync(scratch, { recursive: true, force: true }));

const SEED = {
  name: "Wreck 40",
  max_depth: 40,
  bottom_time: 20,
  environment: { water_type: "salt", altitude: 0 },
  diver_profile: { use_imperial: false },
  tanks: [
    { name: "Back Gas", gas: { o2: 21, he: 0 }, volume: 24, start_pressure: 232, reserve_pressure: 50 },
    { name: "Stage", gas: { o2: 50, he: 0, is_bottom_gas: false, is_deco_gas: true }, volume: 11, start_pressure: 200 },
  ],
  circuit_type: "open",
};

async function accepted(login) {
  if (!login.user.accepted_responsibility)
    login.user = await apiAs(shared.app, login, "POST", "/auth/accept-responsibility");
  return login;
}

async function plannerPage(query = "") {
  const login = await accepted(shared.login);
  const page = await shared.app.newPage("/dive-planner" + query, { preset: signedInPreset(login) });
  await page.getByTestId("dive-planner").waitFor();
  return page;
}

/** The local-store keys of drafts, and the depth each holds. */
const drafts = (page) =>
  page.evaluate(() =>
    Object.fromEntries(
      Object.keys(localStorage)
        .filter((k) => k.startsWith("plannerDraft."))
        .map((k) => [k, JSON.parse(localStorage.getItem(k)).inputs.depthText]),
    ),
  );

const depthValue = (page) => page.getByTestId("depth-input").inputValue();

async function waitForDraft(page, key, depth) {
  await waitFor(async () => (await drafts(page))[key] === depth, { what: `draft ${key} at ${depth}` });
}

test("the draft survives another screen and a reload, belongs to its account, and goes with a new plan", async () => {
  const page = await plannerPage();
  const key = `plannerDraft.${shared.login.user.id}`;
  await page.getByTestId("depth-input").fill("40");
  await page.getByTestId("time-input").fill("20");
  await page.getByRole("button", { name: "Add Bottom Gas" }).click();
  const dialog = page.getByTestId("tank-dialog");
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await dialog.waitFor({ state: "detached" });
  await page.getByTestId("plan-results").waitFor();
  await waitForDraft(page, key, "40");

  // Another screen and back.
  await page.getByRole("navigation").getByRole("link", { name: "Dashboard" }).click();
  await page.waitForURL(/\/dashboard$/);
  await page.getByRole("navigation").getByRole("link", { name: "Dive Planner" }).click();
  await page.getByTestId("dive-planner").waitFor();
  assert.equal(await depthValue(page), "40");
  assert.equal(await page.getByTestId("time-input").inputValue(), "20");
  await page.getByTestId("plan-results").waitFor();

  // A reload (the start-up purge keeps drafts).
  await page.reload();
  await page.getByTestId("dive-planner").waitFor();
  await waitFor(async () => (await depthValue(page)) === "40", { what: "the depth after a reload" });
  await page.getByTestId("plan-results").waitFor();

  // A second account on the same machine sees a new plan, and leaves the first one's draft alone.
  const other = await accepted(await createVerifiedUser(shared.app, { email: `second${Date.now()}@example.test` }));
  await page.evaluate((values) => {
    for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
  }, signedInPreset(other));
  await page.reload();
  await page.getByTestId("dive-planner").waitFor();
  await page.getByRole("button", { name: "Load Plan" }).waitFor();
  assert.equal(await depthValue(page), "");
  assert.equal(await page.getByTestId("plan-results").count(), 0);
  await page.getByTestId("depth-input").fill("25");
  await waitForDraft(page, `plannerDraft.${other.user.id}`, "25");
  assert.equal((await drafts(page))[key], "40");

  // Back to the first account: its plan is there; New Plan forgets it, also after a reload.
  await page.evaluate((values) => {
    for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
  }, signedInPreset(shared.login));
  await page.reload();
  await waitFor(async () => (await depthValue(page)) === "40", { what: "the first account's draft" });
  // New Plan asks first: cancelling keeps the draft, confirming forgets it.
  await page.getByTestId("new-plan").click();
  await page.getByRole("dialog", { name: "Start a new plan?" }).getByRole("button", { name: "Cancel" }).click();
  assert.equal(await depthValue(page), "40");
  await page.getByTestId("new-plan").click();
  await page.getByTestId("confirm-new-plan").click();
  await waitFor(async () => (await depthValue(page)) === "", { what: "a new plan" });
  assert.equal(await page.getByTestId("tanks-panel").getByText("Back Gas").count(), 0);
  assert.equal((await drafts(page))[key], undefined);
  await page.reload();
  await page.getByTestId("dive-planner").waitFor();
  await page.getByRole("button", { name: "Load Plan" }).waitFor();
  assert.equal(await depthValue(page), "");
  assert.deepEqual(shared.app.pageErrors, []);
});

test("a loaded plan shows unsaved changes after an edit, keeps them over a reload, and not after saving", async () => {
  const seed = await apiAs(shared.app, shared.login, "POST", "/dive-plans", SEED);
  const page = await plannerPage(`?loadPlan=${seed.id}`);
  const status = page.getByTestId("open-plan-status");
  await page.getByTestId("open-plan").getByText("Open plan: Wreck 40").waitFor();
  await page.getByTestId("plan-results").waitFor();
  const unsaved = () => status.getAttribute("data-unsaved");
  await waitFor(async () => (await unsaved()) === "false", { what: "a loaded plan without changes" });
  assert.equal(await page.getByTestId("save-unsaved-marker").count(), 0);

  await page.getByTestId("time-input").fill("22");
  await waitFor(async () => (await unsaved()) === "true", { what: "unsaved changes" });
  await status.getByText("Unsaved changes").waitFor();
  await page.getByTestId("save-unsaved-marker").waitFor();

  // Changing it back is no change.
  await page.getByTestId("time-input").fill("20");
  await waitFor(async () => (await unsaved()) === "false", { what: "the plan as saved" });
  await page.getByTestId("time-input").fill("22");
  await waitFor(async () => (await unsaved()) === "true", { what: "unsaved changes again" });

  // Leaving the page loses nothing: the draft keeps the open plan and its changes.
  await waitForDraft(page, `plannerDraft.${shared.login.user.id}`, "40");
  await page.waitForFunction(
    (key) => JSON.parse(localStorage.getItem(key) ?? "{}").inputs?.bottomTimeText === "22",
    `plannerDraft.${shared.login.user.id}`,
  );
  await page.reload();
  await page.getByTestId("open-plan").getByText("Open plan: Wreck 40").waitFor();
  await waitFor(async () => (await unsaved()) === "true", { what: "unsaved changes after a reload" });
  assert.equal(await page.getByTestId("time-input").inputValue(), "22");

  // Signing out and in again loses nothing either.
  await page
    .getByRole("button", { name: /^User menu/ })
    .first()
    .click();
  await page.getByRole("menuitem", { name: "Logout" }).click();
  await page.waitForURL((url) => url.pathname === "/");
  await page.getByRole("button", { name: "Login" }).click();
  const signIn = page.getByRole("dialog");
  await signIn.getByLabel("Your email").fill(shared.login.email);
  await signIn.getByLabel("Your password", { exact: true }).fill(shared.login.password);
  await signIn.getByRole("button", { name: "Let's Go" }).click();
  await page.waitForURL((url) => url.pathname === "/dashboard");
  // The old token was signed out: the tests go on with the new session's.
  const session = await page.evaluate(() => [
    localStorage.getItem("authToken"),
    localStorage.getItem("authTokenExpiry"),
  ]);
  shared.login = { ...shared.login, token: session[0], expires_at: session[1] };
  await page.getByRole("navigation").getByRole("link", { name: "Dive Planner" }).click();
  await page.getByTestId("open-plan").getByText("Open plan: Wreck 40").waitFor();
  await waitFor(async () => (await unsaved()) === "true", { what: "unsaved changes after signing in again" });
  assert.equal(await page.getByTestId("time-input").inputValue(), "22");

  // The export dialog keeps its size whichever tab shows.
  await page.getByTestId("plan-results").waitFor();
  await page.getByRole("button", { name: "Share / Export" }).click();
  const exportDialog = page.getByRole("dialog", { name: "Share / Export" });
  await exportDialog.waitFor();
  const heights = [];
  for (const tab of ["Export PDF", "Share", "QR Code", "Print"]) {
    await exportDialog.getByRole("tab", { name: tab }).click();
    await exportDialog.getByRole("tab", { name: tab, selected: true }).waitFor();
    heights.push(Math.round((await exportDialog.boundingBox()).height));
  }
  assert.deepEqual(new Set(heights).size, 1, `dialog heights ${heights.join(", ")}`);
  await page.keyboard.press("Escape");
  await exportDialog.waitFor({ state: "detached" });
  assert.equal(await page.evaluate(() => document.activeElement?.textContent?.trim()), "Share / Export");

  // Update saves them.
  await page.getByTestId("save-plan").click();
  const dialog = page.getByRole("dialog", { name: "Save Dive Plan" });
  await dialog.getByText("Will overwrite: Wreck 40").waitFor();
  await dialog.getByTestId("save-plan-confirm").click();
  await dialog.waitFor({ state: "detached" });
  await waitFor(async () => (await unsaved()) === "false", { what: "no unsaved changes after the update" });
  const stored = await apiAs(shared.app, shared.login, "GET", `/dive-plans/${seed.id}`);
  assert.equal(stored.bottom_time, 22);
  assert.deepEqual(shared.app.pageErrors, []);
});

/** What has focus, in words, and whether it is the page body. */
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    const body = !el || el === document.body || el === document.documentElement;
    const name = el?.getAttribute("aria-label") || el?.getAttribute("data-testid") || el?.textContent?.trim() || "";
    return { body, tag: el?.tagName ?? "", name: name.slice(0, 60), testId: el?.getAttribute("data-testid") ?? "" };
  });

test("a diver plans 40 m for 20 min on air with an EAN50 deco tank by keyboard alone", async () => {
  const page = await plannerPage();
  // Focus that ever settles on the body, even for a moment between two keys, is recorded.
  await page.evaluate(() => {
    window.__bodyFocus = [];
    document.addEventListener("focusout", (e) => {
      const from = e.target?.getAttribute?.("data-testid") || e.target?.textContent?.trim().slice(0, 40);
      setTimeout(() => {
        if (document.hasFocus() && (document.activeElement === document.body || !document.activeElement))
          window.__bodyFocus.push(from);
      }, 50);
    });
  });
  const keys = [];
  async function press(key) {
    await page.keyboard.press(key);
    keys.push(key);
    const now = await focused(page);
    assert.equal(now.body, false, `focus fell to the body after ${keys.join(" ")}`);
    return now;
  }
  /** Presses Tab (or Shift+Tab) until `wanted` holds for the focused element. */
  async function tabTo(wanted, what, { back = false, max = 60 } = {}) {
    for (let i = 0; i < max; i++) {
      const now = await press(back ? "Shift+Tab" : "Tab");
      if (wanted(now)) return now;
    }
    throw new Error(`no ${what} within ${max} presses`);
  }

  // The skip link is the first stop and leads straight to the depth.
  const first = await press("Tab");
  assert.equal(first.name, "Skip to plan inputs");
  await press("Enter");
  assert.equal((await focused(page)).testId, "depth-input");
  await page.keyboard.type("40");
  await tabTo((f) => f.testId === "time-input", "bottom time");
  await page.keyboard.type("20");

  // The bottom gas: the dialog's defaults are air; Add is pressed from the keyboard.
  await tabTo((f) => f.name === "Add Bottom Gas", "Add Bottom Gas");
  await press("Enter");
  const tankDialog = page.getByTestId("tank-dialog");
  await tankDialog.waitFor();
  assert.ok(await tankDialog.evaluate((d) => d.contains(document.activeElement)), "focus moved into the dialog");
  await tabTo((f) => f.name === "Add", "the dialog's Add button");
  await press("Enter");
  await tankDialog.waitFor({ state: "detached" });
  await page.getByTestId("tanks-panel").getByText("Air").first().waitFor();

  // The deco gas: EAN50 is what the deco dialog starts with.
  await tabTo((f) => f.name === "Add Deco Gas", "Add Deco Gas");
  await press("Enter");
  await tankDialog.waitFor();
  assert.match(await page.getByTestId("tank-dialog-gas").innerText(), /MOD: 22\s?m/);
  await tabTo((f) => f.name === "Add", "the dialog's Add button");
  await press("Enter");
  await tankDialog.waitFor({ state: "detached" });
  assert.equal((await focused(page)).body, false);

  // The runtime in the results is the engine's for exactly the dive the planner holds.
  const runtime = page.getByTestId("summary-runtime");
  await runtime.waitFor();
  await page.getByTestId("deco-tank").getByText("EAN50").first().waitFor();
  const draftKey = `plannerDraft.${shared.login.user.id}`;
  await page.waitForFunction(
    (key) => JSON.parse(localStorage.getItem(key) ?? "{}").inputs?.tanks?.length === 2,
    draftKey,
  );
  const inputs = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)).inputs, draftKey);
  const request = {
    maxDepth: 40,
    bottomTime: 20,
    tanks: inputs.tanks,
    diverProfile: inputs.settings,
    environment: inputs.environment,
  };
  assert.deepEqual(
    inputs.tanks.map((t) => [t.gas.o2, t.gas.he, t.gas.isBottomGas, t.gas.isDecoGas]),
    [
      [21, 0, true, false],
      [50, 0, false, true],
    ],
  );
  const file = join(scratch, "keyboard-plan.json");
  writeFileSync(file, JSON.stringify(request));
  const expected = JSON.parse(execFileSync(cli, ["plan", file], { encoding: "utf8" })).totalRuntime;
  await waitFor(async () => (await runtime.innerText()).includes(`${expected} min`), {
    what: `a runtime of ${expected} min`,
  });
  assert.ok(expected > 40, "a decompression dive");
  assert.deepEqual(await page.evaluate(() => window.__bodyFocus), [], "focus never rested on the body");
  assert.deepEqual(shared.app.pageErrors, []);
});
