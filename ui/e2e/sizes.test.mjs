// Window sizes: every screen at the window's minimum 800 × 600 and at its default 1200 × 800 fits
// the width (no horizontal scrolling), keeps the application frame in view when the wheel turns past
// the end of the content or over the sidebar, and has no button whose words spill out of it.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { appForTests } from "./harness.mjs";
import { tourAccount, tourPreset, tourScreens } from "./screenTour.mjs";

const SIZES = [
  { width: 800, height: 600 },
  { width: 1200, height: 800 },
];

/** What does not fit: horizontal overflow, a moved frame, overflowing buttons. */
function layoutProblems() {
  const problems = [];
  const root = document.documentElement;
  if (root.scrollWidth > innerWidth) problems.push(`page ${root.scrollWidth} px wide in a ${innerWidth} px window`);
  for (const el of [root, document.body]) {
    if (el.scrollTop !== 0 || el.scrollLeft !== 0)
      problems.push(`${el.tagName} scrolled to ${el.scrollLeft},${el.scrollTop}`);
  }
  const frame = document.getElementById("root");
  if (frame.scrollLeft !== 0) problems.push(`#root scrolled sideways by ${frame.scrollLeft}`);
  const main = document.querySelector("main#main-content");
  if (main) {
    // The signed-in layout: only its main area scrolls; the frame never moves.
    if (frame.scrollTop !== 0) problems.push(`#root scrolled to ${frame.scrollTop}`);
    const nav = document.querySelector("nav");
    for (const el of [nav, main.parentElement].filter(Boolean)) {
      const r = el.getBoundingClientRect();
      if (r.width > 0 && (Math.round(r.top) !== 0 || Math.round(r.bottom) > innerHeight))
        problems.push(`${el.tagName} at ${r.top}..${r.bottom} in a ${innerHeight} px window`);
    }
  }
  for (const b of document.querySelectorAll("button, [role=tab], a")) {
    if (b.getClientRects().length === 0 || b.closest(".sr-only")) continue;
    if (b.scrollWidth > b.clientWidth + 1 || b.scrollHeight > b.clientHeight + 1) {
      const text = b.textContent.trim() || b.getAttribute("aria-label");
      problems.push(
        `"${text}" overflows its button (${b.scrollWidth}×${b.scrollHeight} in ${b.clientWidth}×${b.clientHeight})`,
      );
    }
  }
  // The planner's status bar keeps its words: nothing in it is cut short.
  for (const el of document.querySelectorAll('[data-testid="plan-key-figures"] *')) {
    if (getComputedStyle(el).overflowX !== "visible" && el.scrollWidth > el.clientWidth + 1)
      problems.push(`the status bar cuts "${el.textContent.trim()}" short`);
  }
  return problems;
}

/** Two animation frames: wheel scrolling has been applied by then. */
const settle = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe("every screen at 800 × 600 and 1200 × 800", () => {
  const shared = appForTests({ defaultTimeoutMs: 60_000 });
  let account;

  test("an administrator with a saved plan, a saved tank and a share", async () => {
    account = await tourAccount(shared.app);
  });

  for (const size of SIZES) {
    test(`${size.width} × ${size.height}`, async () => {
      const found = [];
      for (const screen of tourScreens(account)) {
        const page = await shared.app.newPage(screen.path, {
          preset: { ...tourPreset(account, "dark", { signedIn: screen.signedIn !== false }), ...screen.preset },
          beforeStart: (p) => p.setViewportSize(size),
        });
        await screen.ready(page);
        await settle(page);
        const before = await page.evaluate(layoutProblems);
        // Past the end of the content, then over the sidebar (or the page's left edge).
        await page.evaluate(() => {
          const scroller = document.querySelector("main#main-content") ?? document.getElementById("root");
          scroller.scrollTop = scroller.scrollHeight;
        });
        for (const [x, y] of [
          [size.width / 2, size.height / 2],
          [20, size.height - 40],
        ]) {
          await page.mouse.move(x, y);
          for (let i = 0; i < 4; i++) await page.mouse.wheel(0, 800);
          await settle(page);
        }
        const after = await page.evaluate(layoutProblems);
        for (const p of new Set([...before, ...after])) found.push(`${screen.name}: ${p}`);
      }
      assert.deepEqual(found, [], `at ${size.width} × ${size.height}:\n${found.join("\n")}`);
    });
  }
});
