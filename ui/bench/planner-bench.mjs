// Planner benchmark: how long the built interface takes from the end of the recompute delay to a
// drawn result, in Debian's Chromium against a real vodozor-server serving ui/dist.
//
//   cd ui && node bench/planner-bench.mjs [--runs 25] [--json]
//
// For each plan the bottom time is switched between two values; each run measures from the
// planner's "compute-start" mark (the 300 ms quiet period has ended) to the first frame painted
// after the page shows the new result, split into
//   engine  — the engine call with its bailout (the planner's compute-start → compute-end marks),
//   figures — until the frame with the new runtime table and key figures is painted,
//   chart   — until the frame with the redrawn profile chart is painted (the whole result).
// Medians over the runs are printed. Needs build/bin/vodozor-server and ui/dist (scripts/build.sh).
import { createVerifiedUser, signedInPreset, startApp } from "../e2e/harness.mjs";

const args = process.argv.slice(2);
const runs = Number(args[args.indexOf("--runs") + 1]) || 25;
const asJson = args.includes("--json");
const WARM_UP = 5;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function addTank(page, { button, count = 1, o2, he, pressure }) {
  await page.getByRole("button", { name: button }).click();
  const dialog = page.getByTestId("tank-dialog");
  if (he !== undefined) await dialog.getByRole("switch", { name: "Trimix" }).click();
  const set = async (label, value) => {
    const field = dialog.getByLabel(label, { exact: true });
    await field.fill(String(value));
    await field.blur();
  };
  if (o2 !== undefined) await set("O₂ %", o2);
  if (he !== undefined) await set("He %", he);
  if (pressure !== undefined) await set("Pressure (bar)", pressure);
  for (let i = 1; i < count; i++) await dialog.getByRole("button", { name: "One tank more" }).click();
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
}

/**
 * In the page: waits for the next computation and returns its timings. Resolves once both the
 * figures and the chart differ from what was on screen when it was armed.
 */
function armProbe() {
  const output = document.querySelector('[data-testid="plan-output"]');
  const figuresText = () => document.querySelector('[data-testid="schedule-figures"]')?.textContent ?? "";
  const chartPath = () =>
    document
      .querySelector('[data-testid="profile-chart"][data-variant="screen"] .recharts-area-curve')
      ?.getAttribute("d");
  const before = { figures: figuresText(), chart: chartPath() };
  const startMark = () => performance.getEntriesByName("planner:compute-start", "mark").at(-1);
  const armedAt = performance.now();
  // The end of the frame in which the current DOM is painted: a task queued from the frame's
  // animation callback runs after that frame has been drawn.
  const afterPaint = () =>
    new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));
  return new Promise((resolve, reject) => {
    const seen = { figures: null, chart: null };
    const timeout = setTimeout(() => {
      observer.disconnect();
      reject(new Error("no new result within 10 s"));
    }, 10000);
    const check = () => {
      const start = startMark();
      if (!start || start.startTime < armedAt) return;
      if (!seen.figures && figuresText() && figuresText() !== before.figures) seen.figures = afterPaint();
      if (!seen.chart && chartPath() && chartPath() !== before.chart) seen.chart = afterPaint();
      if (seen.figures && seen.chart) {
        observer.disconnect();
        clearTimeout(timeout);
        const end = performance.getEntriesByName("planner:compute-end", "mark").at(-1);
        Promise.all([seen.figures, seen.chart]).then(([figures, chart]) =>
          resolve({
            engine: end.startTime - start.startTime,
            figures: figures - start.startTime,
            chart: chart - start.startTime,
          }),
        );
      }
    };
    const observer = new MutationObserver(check);
    observer.observe(output, { subtree: true, childList: true, characterData: true, attributes: true });
  });
}

async function measure(page, { depth, times }) {
  await page.getByTestId("depth-input").fill(String(depth));
  await page.getByTestId("time-input").fill(String(times[0]));
  await page.getByTestId("schedule-figures").waitFor();
  await page.locator('[data-testid="profile-chart"][data-variant="screen"] .recharts-area-curve').waitFor();
  const samples = [];
  for (let i = 0; i < WARM_UP + runs; i++) {
    const probe = page.evaluate(armProbe);
    await page.getByTestId("time-input").fill(String(times[(i + 1) % 2]));
    const timing = await probe;
    if (i >= WARM_UP) samples.push(timing);
  }
  const pick = (key) => Math.round(median(samples.map((s) => s[key])) * 10) / 10;
  return { runs: samples.length, engine: pick("engine"), figures: pick("figures"), chart: pick("chart") };
}

const PLANS = [
  {
    name: "40 m / 20 min, air (2 × 12 L at 232 bar) + EAN50",
    depth: 40,
    times: [20, 21],
    tanks: [
      { button: "Add Bottom Gas", count: 2, pressure: 232 },
      { button: "Add Deco Gas", o2: 50 },
    ],
  },
  {
    name: "60 m / 20 min, trimix 18/45 (2 × 12 L at 232 bar) + EAN50 + oxygen",
    depth: 60,
    times: [20, 21],
    tanks: [
      { button: "Add Bottom Gas", count: 2, o2: 18, he: 45, pressure: 232 },
      { button: "Add Deco Gas", o2: 50 },
      { button: "Add Deco Gas", o2: 100 },
    ],
  },
];

const app = await startApp({ viewport: { width: 1200, height: 800 } });
try {
  app.context.setDefaultTimeout(20000);
  const login = await createVerifiedUser(app);
  const results = [];
  for (const plan of PLANS) {
    const page = await app.newPage("/dive-planner", { preset: signedInPreset(login, { uiLanguage: "en" }) });
    await page.getByTestId("depth-input").waitFor();
    for (const tank of plan.tanks) await addTank(page, tank);
    // The chart is part of the result: keep it in view as a diver would while editing.
    results.push({ plan: plan.name, ...(await measure(page, plan)) });
  }
  if (app.pageErrors.length) throw new Error(`page errors: ${app.pageErrors.join("; ")}`);
  if (asJson) console.log(JSON.stringify(results, null, 2));
  else {
    console.log("median ms after the recompute delay (engine call / figures painted / chart painted):");
    for (const r of results)
      console.log(`  ${r.plan}: engine ${r.engine}, figures ${r.figures}, chart ${r.chart} (${r.runs} runs)`);
  }
} finally {
  await app.close();
}
