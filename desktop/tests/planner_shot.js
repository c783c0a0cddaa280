// Run in the real window after boot (body of an async function), with `login` ({email, password})
// and `logs` ({uddf, ssrf}: the texts of two-dive logs) defined before it: signs in through the
// welcome screen, replays a logged dive dropped on the replay screen (its runtime read back), opens
// the planner from the sidebar and plans 40 m / 20 min on two 12 L air cylinders with an EAN50
// stage, as a diver would; reports the key figures it reads; then, with the window's own account
// service, checks that the Share tab offers the plan file instead of a link and exports the PDF,
// reporting where the notice says it went. Then it saves that plan, replays the second dive of a
// Subsurface log and compares it with the saved plan, replans the first dive of a UDDF log from
// minute 20, opens the ascent in the planner and saves it. The window stays open for the screenshot.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function until(what, find, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > end) {
      const dialogs = [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].map((d) =>
        d.textContent.slice(0, 80),
      );
      throw new Error(`timed out waiting for ${what} on ${location.pathname}; dialogs: ${JSON.stringify(dialogs)}`);
    }
    await sleep(100);
  }
}
const byTestId = (id) => document.querySelector(`[data-testid="${id}"]`);
const buttonNamed = (name, root = document) =>
  [...root.querySelectorAll("button")].find(
    (b) => b.textContent.trim() === name || b.getAttribute("aria-label") === name,
  );
// React reads typed text through the element's own value setter and an input event.
function type(input, text) {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, text);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}
async function addTank(button, extraTanks) {
  (await until(button, () => buttonNamed(button))).click();
  const dialog = await until("the tank dialog", () => byTestId("tank-dialog"));
  for (let i = 0; i < extraTanks; i++) buttonNamed("One tank more", dialog).click();
  await sleep(200); // the dialog's state follows the clicks in the next render
  dialog.requestSubmit();
  await until("the tank dialog to close", () => !byTestId("tank-dialog"));
}

// From the signed-out welcome screen, accepting the safety notice when it is shown.
const entry = await until("the welcome screen", () => buttonNamed("Login") ?? buttonNamed("I Understand and Accept"));
if (entry.textContent.trim() !== "Login") entry.click();
(await until("the welcome screen's Login button", () => buttonNamed("Login"))).click();
const form = await until("the sign-in form", () => document.querySelector('input[name="email"]')?.form);
type(form.querySelector('input[name="email"]'), login.email);
type(form.querySelector('input[name="password"]'), login.password);
form.requestSubmit();

// A logged dive handed to the replay screen as a dropped file, read locally in the window.
(await until("the sidebar's replay entry", () => document.querySelector('a[href="/replay"]'))).click();
const uddf =
  '<?xml version="1.0" encoding="utf-8"?><uddf version="3.2.1"><gasdefinitions><mix id="air"><name>Air</name>' +
  '<o2>0.21</o2><he>0</he></mix></gasdefinitions><profiledata><repetitiongroup id="r"><dive id="d"><samples>' +
  [
    [0, 0],
    [60, 20],
    [1500, 20],
    [1620, 5],
    [1800, 5],
    [1860, 0],
  ]
    .map(([time, depth]) => `<waypoint><divetime>${time}</divetime><depth>${depth}</depth></waypoint>`)
    .join("") +
  "</samples></dive></repetitiongroup></profiledata></uddf>";
const dropped = new DataTransfer();
dropped.items.add(new File([uddf], "smoke.uddf", { type: "application/xml" }));
(await until("the replay drop zone", () => byTestId("replay-drop"))).dispatchEvent(
  new DragEvent("drop", {
    dataTransfer: dropped,
    bubbles: true,
    cancelable: true,
  }),
);
const replayRuntime = (await until("the replayed runtime", () => byTestId("replay-runtime"))).textContent.trim();
if (replayRuntime !== "31.0 min") throw new Error(`replay runtime ${replayRuntime}, expected 31.0 min`);
(await until("the sidebar's planner entry", () => document.querySelector('a[href="/dive-planner"]'))).click();

type(await until("the depth field", () => byTestId("depth-input")), "40");
type(byTestId("time-input"), "20");
await addTank("Add Bottom Gas", 1);
await addTank("Add Deco Gas", 0);
await until("the runtime table", () => byTestId("schedule-table"));
await until("the profile chart", () => document.querySelector('[data-testid="profile-chart"] .profile-depth path'));
byTestId("plan-output").scrollIntoView({ block: "start" });
await sleep(500);
const figures = {};
for (const dt of byTestId("schedule-figures").querySelectorAll("dt"))
  figures[dt.textContent.trim()] = dt.nextElementSibling?.textContent.trim();

const tab = (dialog, name) => [...dialog.querySelectorAll('[role="tab"]')].find((t) => t.textContent.trim() === name);
// The button opens the dialog once the plan is computed; a click before that is tried again.
const dialog = await until(
  "the export dialog",
  () => document.querySelector('[role="dialog"]') ?? void buttonNamed("Share / Export")?.click(),
  60000,
);
(await until("the Share tab", () => tab(dialog, "Share"))).click();
const localOnly = !!(await until("the local-only note", () => byTestId("share-local-only")));
const offersPlanFile = !!byTestId("share-plan-file") && !buttonNamed("Generate share link", dialog);
(await until("the Export PDF tab", () => tab(dialog, "Export PDF"))).click();
(await until("the export button", () => byTestId("export-pdf"))).click();
const notice = await until(
  "the saved notice",
  () =>
    [...document.querySelectorAll('[role="status"]')].find((e) =>
      e.textContent.includes("Saved in the download folder"),
    ),
  60000,
);
const savedPdf = notice.querySelectorAll("p")[1]?.textContent ?? "";

const labelled = (root, text) => {
  const label = [...root.querySelectorAll("label")].find((l) => l.textContent.trim() === text);
  return label && (label.control ?? root.querySelector(`#${CSS.escape(label.htmlFor)}`));
};
async function savePlanAs(name) {
  const saveDialog = await until(
    "the save dialog",
    () => document.querySelector('[role="dialog"]') ?? void byTestId("save-plan")?.click(),
  );
  [...saveDialog.querySelectorAll('input[type="radio"]')]
    .find((r) => r.labels?.[0]?.textContent.trim() === "New Plan")
    ?.click();
  await sleep(200);
  type(await until("the plan name field", () => labelled(saveDialog, "Plan Name")), name);
  await sleep(200);
  byTestId("save-plan-confirm").click();
  await until("the save dialog to close", () => !document.querySelector('[role="dialog"]'), 60000);
}
function drop(name, text) {
  const files = new DataTransfer();
  files.items.add(new File([text], name, { type: "application/xml" }));
  byTestId("replay-drop").dispatchEvent(
    new DragEvent("drop", {
      dataTransfer: files,
      bubbles: true,
      cancelable: true,
    }),
  );
}
async function replayDive(name, text, dive) {
  drop(name, text);
  const heading = (text) => [...document.querySelectorAll("h2, h3")].some((h) => h.textContent.trim() === text);
  // The list of this file's dives, not the one of the file before it.
  (
    await until(`dive ${dive} of ${name}`, () => heading(`Dives in ${name}`) && buttonNamed(`Replay dive ${dive}`))
  ).click();
  await until(`the replay of ${name}`, () => heading(`${name} · dive ${dive}`));
  return byTestId("replay-runtime").textContent.trim();
}

// The plan just made is saved, then compared with the second dive of a Subsurface log.
document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
await until(
  "the export dialog to close",
  () =>
    !document.querySelector('[role="dialog"]') ||
    void document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
);
await savePlanAs("Smoke 40 m");
(await until("the sidebar's replay entry", () => document.querySelector('a[href="/replay"]'))).click();
await until("the replay drop zone", () => byTestId("replay-drop"));
const subsurfaceRuntime = await replayDive("two-dives.ssrf", logs.ssrf, 2);
const chooser = await until("the saved plans", () => {
  const select = byTestId("replay-saved-plan");
  return select && [...select.options].some((o) => o.textContent.trim() === "Smoke 40 m") && select;
});
const option = [...chooser.options].find((o) => o.textContent.trim() === "Smoke 40 m");
Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(chooser, option.value);
chooser.dispatchEvent(new Event("change", { bubbles: true }));
const comparedRuntime = (await until("the comparison", () => byTestId("replay-compare-runtime"))).textContent
  .replace(/\s+/g, " ")
  .trim();

// The first dive of a UDDF log replanned from minute 20, opened in the planner and saved.
const uddfRuntime = await replayDive("two-dives.uddf", logs.uddf, 1);
type(byTestId("replay-minute"), "20");
await sleep(200);
byTestId("replay-replan-button").click();
(
  await until("the replan's summary", () => byTestId("replay-replan-summary") && byTestId("replay-open-planner"))
).click();
const replanTitle = (
  await until("the continued ascent in the planner", () => {
    // The planner holds unsaved inputs, so it asks before the ascent replaces them.
    byTestId("confirm-handoff-plan")?.click();
    return byTestId("replan-title");
  })
).textContent.trim();
const replanRuntime = (await until("the ascent's runtime", () => byTestId("summary-runtime"))).textContent.trim();
await savePlanAs("Smoke ascent from minute 20");
return {
  path: location.pathname,
  valid: !!byTestId("plan-summary"),
  figures,
  localOnly,
  offersPlanFile,
  savedPdf,
  replayRuntime,
  subsurfaceRuntime,
  comparedRuntime,
  uddfRuntime,
  replanTitle,
  replanRuntime,
};
