// Planner benchmark: how long the built interface takes from the end of the recompute delay to a
// drawn result, in Debian's Chromium against a real vodozor-server serving ui/dist.
//
//   cd ui && node bench/planner-bench.mjs [--runs 25] [--cold-runs 7] [--cold-only] [--json]
//
// For each plan the bottom time is switched between two values; each run measures from the
// planner's "compute-start" mark (the 300 ms quiet period has ended) to the first frame painted
// after the page shows the new result, split into
//   engine  — the engine call with its bailout (the planner's compute-start → compute-end marks),
//   figures — until the frame with the new runtime table and key figures is painted,
//   chart   — until the frame with the redrawn profile chart is painted (the whole result).
// Beside these wall-clock times, the page's main-thread processor time over the same spans (from
// Chromium's trace: its tasks' thread time), which a machine busy with other work inflates far less.
// Medians and 95th percentiles over the runs are printed.
//
// Cold start: a fresh browser (new profile, empty cache) opens the planner on the first plan's
// draft, signed in; measured from navigation start to
//   input   — the frame in which the depth field is on screen and accepts typing,
//   result  — the frame in which the first computed figures are painted (the plan a screen opens
//             on is computed without the recompute delay; builds before that waited 300 ms from
//             the screen's first draw).
// --cold-only skips the render runs: the first plan is only entered, for its draft. Needs
// build/bin/vodozor-server and ui/dist (scripts/build.sh); VODOZOR_UI_DIST and VODOZOR_SERVER choose
// other builds.
import { createVerifiedUser, launchBrowser, signedInPreset, startApp } from "../e2e/harness.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
const runs = option("--runs", 25);
const coldRuns = option("--cold-runs", 7);
const asJson = args.includes("--json");
const coldOnly = args.includes("--cold-only");
const WARM_UP = 5;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
/** The nearest-rank percentile (p in 0–100). */
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil((p / 100) * sorted.length) - 1)];
};
const round1 = (v) => Math.round(v * 10) / 10;
const summarise = (samples, key) => ({
  median: round1(median(samples.map((s) => s[key]))),
  p95: round1(
    percentile(
      samples.map((s) => s[key]),
      95,
    ),
  ),
});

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
  // The profile's outline: the hand-drawn chart's depth area, or the chart library's curve in
  // builds from before it, so that both are measured at the same moment.
  const chartPath = () =>
    document
      .querySelector(
        '[data-testid="profile-chart"][data-variant="screen"] :is(.profile-depth path, .recharts-area-curve)',
      )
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

/**
 * Records Chromium's trace of the page; stop() answers the trace times of the compute-start marks
 * and cpu(start, ms): the main thread's processor time, in ms, of the tasks begun from just before
 * `start` until `ms` later.
 */
async function startTrace(page) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  await cdp.send("Tracing.start", {
    categories: "toplevel,disabled-by-default-devtools.timeline,blink.user_timing",
    transferMode: "ReportEvents",
  });
  return {
    async stop() {
      const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
      await cdp.send("Tracing.end");
      await complete;
      await cdp.detach();
      const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain");
      const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
      const starts = onMain
        .filter((e) => e.name === "planner:compute-start")
        .map((e) => e.ts)
        .sort((a, b) => a - b);
      // Outermost tasks only (a task's own events nest inside it); the mark falls inside its timer task.
      const tasks = onMain.filter((e) => e.ph === "X" && e.name === "ThreadControllerImpl::RunTask" && e.tdur >= 0);
      const cpu = (start, ms) =>
        tasks.filter((t) => t.ts >= start - 2000 && t.ts < start + ms * 1000).reduce((sum, t) => sum + t.tdur, 0) /
        1000;
      return { starts, cpu };
    },
  };
}

async function measure(page, { depth, times }) {
  await page.getByTestId("depth-input").fill(String(depth));
  await page.getByTestId("time-input").fill(String(times[0]));
  await page.getByTestId("schedule-figures").waitFor();
  await page
    .locator('[data-testid="profile-chart"][data-variant="screen"] :is(.profile-depth path, .recharts-area-curve)')
    .first()
    .waitFor();
  const samples = [];
  const trace = await startTrace(page);
  for (let i = 0; i < WARM_UP + runs; i++) {
    const probe = page.evaluate(armProbe);
    await page.getByTestId("time-input").fill(String(times[(i + 1) % 2]));
    const timing = await probe;
    if (i >= WARM_UP) samples.push(timing);
  }
  const { starts, cpu } = await trace.stop();
  const measured = starts.slice(WARM_UP);
  samples.forEach((s, i) => {
    s.cpuFigures = cpu(measured[i], s.figures);
    s.cpuChart = cpu(measured[i], s.chart);
  });
  return {
    runs: samples.length,
    engine: summarise(samples, "engine"),
    figures: summarise(samples, "figures"),
    chart: summarise(samples, "chart"),
    cpuFigures: summarise(samples, "cpuFigures"),
    cpuChart: summarise(samples, "cpuChart"),
  };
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

/**
 * Before any script of the page runs: records, in milliseconds from navigation start, the end of
 * the frame in which the depth field first accepts typing and the one in which the first computed
 * figures are painted.
 */
function recordColdStart() {
  if (location.pathname !== "/dive-planner") return;
  const marks = (window.__coldStart = { input: null, result: null });
  const afterPaint = (key) =>
    requestAnimationFrame(() =>
      setTimeout(() => {
        marks[key] = performance.now();
        // Found again in Chromium's trace, where it ends the span of processor time counted.
        performance.mark(`cold-start:${key}`);
      }, 0),
    );
  const seen = { input: false, result: false };
  const check = () => {
    if (!seen.input) {
      const field = document.querySelector('[data-testid="depth-input"]');
      if (field && !field.disabled && !field.readOnly && field.getClientRects().length > 0) {
        seen.input = true;
        afterPaint("input");
      }
    }
    if (!seen.result && document.querySelector('[data-testid="schedule-figures"]')?.textContent) {
      seen.result = true;
      afterPaint("result");
    }
    if (seen.input && seen.result) observer.disconnect();
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

/**
 * Records Chromium's trace of a page about to be opened; stop(marks) answers the page's main-thread
 * processor time, in ms, from navigation start to each of the cold-start marks (the tasks begun in
 * that span). Navigation start in trace time is found from a mark's trace time and its own time from
 * navigation start.
 */
async function startColdTrace(page) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  await cdp.send("Tracing.start", { categories: "toplevel,blink.user_timing", transferMode: "ReportEvents" });
  return {
    async stop(marks) {
      const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
      await cdp.send("Tracing.end");
      await complete;
      await cdp.detach();
      const markTs = (key) => events.find((e) => e.name === `cold-start:${key}`);
      const first = markTs("input");
      const onMain = events.filter((e) => e.pid === first.pid && e.tid === first.tid);
      const tasks = onMain.filter((e) => e.ph === "X" && e.name === "ThreadControllerImpl::RunTask" && e.tdur >= 0);
      const navigationStart = first.ts - marks.input * 1000;
      const cpu = (key) =>
        tasks.filter((t) => t.ts >= navigationStart && t.ts < markTs(key).ts).reduce((sum, t) => sum + t.tdur, 0) /
        1000;
      return { cpuInput: cpu("input"), cpuResult: cpu("result") };
    },
  };
}

/** Opens the planner in a fresh browser on the given local store `coldRuns` times. */
async function coldStart(baseUrl, store) {
  const samples = [];
  for (let i = 0; i < coldRuns + 1; i++) {
    const browser = await launchBrowser({ viewport: { width: 1200, height: 800 } });
    try {
      const page = await browser.context.newPage();
      await page.goto(baseUrl + "/favicon.svg");
      await page.evaluate((values) => {
        for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
      }, store);
      await page.addInitScript(recordColdStart);
      const trace = await startColdTrace(page);
      await page.goto(baseUrl + "/dive-planner");
      const handle = await page.waitForFunction(
        () => window.__coldStart?.input && window.__coldStart?.result && window.__coldStart,
        null,
        {
          timeout: 30000,
        },
      );
      const marks = await handle.jsonValue();
      const cpu = await trace.stop(marks);
      // The first launch warms the machine's file cache for Chromium itself; it is not counted.
      if (i > 0) samples.push({ ...marks, ...cpu });
    } finally {
      await browser.close();
    }
  }
  return {
    runs: samples.length,
    input: summarise(samples, "input"),
    result: summarise(samples, "result"),
    cpuInput: summarise(samples, "cpuInput"),
    cpuResult: summarise(samples, "cpuResult"),
    // Each run's own times, so that runs of several invocations can be pooled.
    samples,
  };
}

const app = await startApp({ viewport: { width: 1200, height: 800 } });
try {
  app.context.setDefaultTimeout(20000);
  const login = await createVerifiedUser(app);
  const results = [];
  let store = null;
  for (const plan of coldOnly ? PLANS.slice(0, 1) : PLANS) {
    const page = await app.newPage("/dive-planner", { preset: signedInPreset(login, { uiLanguage: "en" }) });
    await page.getByTestId("depth-input").waitFor();
    for (const tank of plan.tanks) await addTank(page, tank);
    // The chart is part of the result: keep it in view as a diver would while editing.
    if (!coldOnly) results.push({ plan: plan.name, ...(await measure(page, plan)) });
    else {
      await page.getByTestId("depth-input").fill(String(plan.depth));
      await page.getByTestId("time-input").fill(String(plan.times[0]));
      await page.getByTestId("schedule-figures").waitFor();
    }
    // The first plan's draft (written a moment after the last edit) opens the cold starts.
    if (!store) {
      // Written a moment after the last edit: wait until it holds the last bottom time.
      await page.waitForFunction(
        (time) =>
          Object.entries(localStorage).some(
            ([k, v]) => k.startsWith("plannerDraft.") && v.includes(`"bottomTimeText":"${time}"`),
          ),
        String(coldOnly ? plan.times[0] : plan.times[(WARM_UP + runs) % 2]),
      );
      store = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
    }
  }
  const cold = coldRuns > 0 ? await coldStart(app.baseUrl, store) : null;
  if (app.pageErrors.length) throw new Error(`page errors: ${app.pageErrors.join("; ")}`);
  const both = (f) => `${f.median} (p95 ${f.p95})`;
  if (asJson) console.log(JSON.stringify({ plans: results, coldStart: cold }, null, 2));
  else {
    console.log("ms after the recompute delay, median (95th percentile):");
    for (const r of results)
      console.log(
        `  ${r.plan}: engine ${both(r.engine)}, figures ${both(r.figures)}, chart ${both(r.chart)}; ` +
          `main-thread processor time to figures ${both(r.cpuFigures)}, to chart ${both(r.cpuChart)} (${r.runs} runs)`,
      );
    if (cold)
      console.log(
        `cold start, ms from navigation start: depth field ${both(cold.input)}, first result ${both(cold.result)}; ` +
          `main-thread processor time to the depth field ${both(cold.cpuInput)}, to the first result ` +
          `${both(cold.cpuResult)} (${cold.runs} runs)`,
      );
  }
} finally {
  await app.close();
}
