// The dashboard's two libraries: tanks made in the dialog and dragged into a folder with the pointer;
// plans moved into a folder from the keyboard, opened in the planner, deleted with an undo.
import { test } from "node:test";
import assert from "node:assert/strict";
import { apiAs, appForTests, signedInPreset, waitFor } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000, withVerifiedUser: true });

function api(method, path, body) {
  return apiAs(shared.app, shared.login, method, path, body);
}

async function dashboard() {
  const { app, login } = shared;
  login.user = await api("POST", "/auth/accept-responsibility");
  const page = await app.newPage("/dashboard", { preset: signedInPreset(login, { uiLanguage: "en" }) });
  await page.getByTestId("saved-tanks-card").waitFor();
  return page;
}

/** Drags a row's handle with the mouse onto a target, in small steps as a hand would. */
async function dragWithMouse(page, handle, target) {
  const from = await handle.boundingBox();
  const to = await target.boundingBox();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    await page.mouse.move(
      from.x + from.width / 2 + ((to.x + 40 - from.x - from.width / 2) * i) / steps,
      from.y + from.height / 2 + ((to.y + to.height / 2 - from.y - from.height / 2) * i) / steps,
    );
  }
  await page.mouse.up();
}

test("tanks: the dialog's rules, a folder, and a tank dragged into it", async () => {
  const page = await dashboard();
  const card = page.getByTestId("saved-tanks-card");
  await card.getByText("No saved tanks yet").waitFor();

  await card.getByRole("button", { name: "Create Folder" }).click();
  await card.getByLabel("Folder name").fill("  Sidemount  ");
  await card.getByLabel("Folder name").press("Enter");
  await card.getByText("Sidemount").waitFor();
  const [folder] = await api("GET", "/saved-tank-folders");
  assert.equal(folder.name, "Sidemount");

  await card.getByRole("button", { name: "Add Tank" }).click();
  // The planner's tank dialog, with the tank's name and folder: numbers settle on their bounds when
  // a field is left (a deco gas down to 21 % oxygen).
  const dialog = page.getByTestId("tank-dialog");
  await dialog.getByLabel("Tank Name").fill("Deco bottle");
  await dialog.getByRole("button", { name: "Deco Gas" }).click();
  const o2 = dialog.getByLabel("O₂ %");
  await o2.fill("");
  await o2.blur();
  assert.equal(await o2.inputValue(), "21");
  await o2.fill("150");
  await o2.blur();
  assert.equal(await o2.inputValue(), "100");
  assert.equal(await dialog.getByTestId("tank-dialog-gas").innerText(), "Oxygen • MOD: 6m");
  await dialog.getByRole("button", { name: "One tank more" }).click();
  const volume = dialog.getByLabel("Volume (L)");
  await volume.fill("35");
  await volume.blur();
  assert.equal(await volume.inputValue(), "30.0");
  await volume.fill("11.1");
  await dialog.getByLabel("Pressure (bar)").fill("232");
  assert.match(await dialog.getByTestId("tank-dialog-total").innerText(), /: 5150 L \(2 × 2575 L\)$/);
  await dialog.getByRole("button", { name: "Add" }).click();
  await page.getByText("Tank created").waitFor();
  const [tank] = await api("GET", "/saved-tanks");
  assert.deepEqual(
    [tank.o2, tank.is_deco_gas, tank.tank_count, tank.volume, tank.start_pressure, tank.folder_id],
    [100, true, 2, 11.1, 232, null],
  );
  await card.getByText("O₂ • 2×11.1L • 232bar").waitFor();

  const row = card.getByTestId(`tank-row-${tank.id}`);
  await dragWithMouse(
    page,
    row.getByRole("button", { name: "Drag to move into a folder" }),
    card.getByTestId(`tank-folder-${folder.id}`),
  );
  await page.getByText("Tank moved").waitFor();
  await waitFor(async () => (await api("GET", "/saved-tanks"))[0].folder_id === folder.id, { what: "the move stored" });
  await card.getByRole("button", { name: /Sidemount/ }).click();
  await card.getByTestId(`tank-folder-${folder.id}`).getByText("Deco bottle").waitFor();
  assert.deepEqual(shared.app.pageErrors, []);
});

const PLAN = {
  max_depth: 30,
  bottom_time: 20,
  environment: { water_type: "salt", altitude: 0 },
  diver_profile: { use_imperial: false },
  tanks: [{ name: "Back Gas", gas: { o2: 21, he: 0 }, volume: 24, start_pressure: 232, reserve_pressure: 50 }],
  circuit_type: "open",
};

test("plans: moved into a folder from the keyboard, opened in the planner, deleted with an undo", async () => {
  const folder = await api("POST", "/dive-plan-folders", { name: "Red Sea" });
  const keep = await api("POST", "/dive-plans", { ...PLAN, name: "Thistlegorm" });
  const drop = await api("POST", "/dive-plans", { ...PLAN, name: "Throwaway" });
  const page = await dashboard();
  const card = page.getByTestId("saved-plans-card");
  await card.getByText("30m • 20min").first().waitFor();

  // Space lifts the plan, arrows carry it up onto the folder row, Space drops it.
  const handle = card.getByTestId(`plan-row-${drop.id}`).getByRole("button", { name: "Drag to move into a folder" });
  // Each arrow moves the lifted row 25 px; how far the folder row is depends on where the new plan
  // is listed among plans stored in the same second.
  const from = await handle.boundingBox();
  const to = await card.getByTestId(`plan-folder-${folder.id}`).boundingBox();
  const presses = Math.max(1, Math.round((from.y - to.y) / 25));
  await handle.focus();
  await page.keyboard.press("Space");
  for (let i = 0; i < presses; i++) await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Space");
  await page.getByText("Plan moved").waitFor();
  const moved = (await api("GET", "/dive-plans")).find((p) => p.id === drop.id);
  assert.equal(moved.folder_id, folder.id);
  // The folder opens to show it.
  await card.getByRole("button", { name: /Red Sea/ }).click();
  await card.getByTestId(`plan-row-${drop.id}`).waitFor();

  // A plan without a folder is deleted at once, with an undo while the notification shows.
  const kept = card.getByTestId(`plan-row-${keep.id}`);
  await kept.getByRole("button", { name: "Actions" }).click();
  await page.getByRole("menuitem", { name: "Delete" }).click();
  await kept.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Undo" }).click();
  await kept.waitFor();
  await new Promise((r) => setTimeout(r, 4500));
  assert.ok(
    (await api("GET", "/dive-plans")).some((p) => p.id === keep.id),
    "undone: nothing deleted",
  );

  // One inside a folder asks first.
  await card.getByTestId(`plan-row-${drop.id}`).getByRole("button", { name: "Actions" }).click();
  await page.getByRole("menuitem", { name: "Delete" }).click();
  const confirm = page.getByRole("dialog", { name: "Confirm Deletion" });
  await confirm
    .getByText('Are you sure you want to delete the plan "Throwaway"? This action cannot be undone.')
    .waitFor();
  await confirm.getByRole("button", { name: "Delete" }).click();
  await page.getByText("Plan deleted").first().waitFor();
  await waitFor(async () => !(await api("GET", "/dive-plans")).some((p) => p.id === drop.id), { what: "deleted" });

  await kept.getByRole("button", { name: /Thistlegorm/ }).click();
  await page.getByTestId("dive-planner").waitFor();
  await page.getByTestId("schedule-table").waitFor();
  assert.deepEqual(shared.app.pageErrors, []);
});
