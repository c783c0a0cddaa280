// Accessibility: axe-core runs on every screen and on every dialog that opens from it, in the dark and
// the light theme, and no rule of "serious" or "critical" impact may fail. One server and one browser
// serve the whole file; an administrator account sees every screen, the console included.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";
import { appForTests, repoRoot, signedInPreset } from "./harness.mjs";
import { TOUR_PLAN, tourAccount, tourScreens } from "./screenTour.mjs";

const AXE = join(repoRoot, "ui/node_modules/axe-core/axe.min.js");
const BLOCKING = new Set(["serious", "critical"]);
// A plain 320 × 200 PNG for the profile picture's crop dialog.
const PICTURE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAUAAAADICAIAAAAWZq/8AAABvUlEQVR42u3TQQkAAAgEwXta3yomNIQvYWASLGyqB3gqEoCBAQMDBgYDAwYGDAwYGAwMGBgwMBgYMDBgYMDAYGDAwICBAQODgQEDAwYGAwMGBgwMGBgMDBgYMDBgYDAwYGDAwGBgwMCAgQEDg4EBAwMGBgOrAAYGDAwYGAwMGBgwMGBgMDBgYMDAYGDAwICBAQODgQEDAwYGDAwGBgwMGBgMDBgYMDBgYDAwYGDAwICBwcCAgQEDg4EBAwMGBgwMBgYMDBgYDAwYGDAwYGAwMGBgwMCAgcHAgIEBA4OBAQMDBgYMDAYGDAwYGDAwGBgwMGBgMDBgYMDAgIHBwICBAQMDBgYDAwYGDAwGBgwMGBgwMBgYMDBgYDAwYGDAwICBwcCAgQEDAwYGAwMGBgwMBgYMDBgYMDAYGDAwYGDAwGBgwMCAgcHAgIEBAwMGBgMDBgYMDAZWAQwMGBgwMBgYMDBgYMDAYGDAwICBwcCAgQEDAwYGAwMGBgwMGBgMDBgYMDAYGDAwYGDAwGBgwMCAgQEDg4EBAwMGBgMDBgYMDBgYDAwYGDAwGBgwMGBgwMBgYMDAgIEBA4OBAQMDFwudLlDucVHFHAAAAABJRU5ErkJggg==",
  "base64",
);

/** The blocking violations axe finds on the page as it is now, as printable lines. */
async function blockingViolations(page, where) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.addScriptTag({ path: AXE });
  // Let transitions end so that colours are read as they settle.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => a.effect?.getComputedTiming().endTime !== Infinity)
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      targets: v.nodes.map(
        (n) =>
          `${n.target.join(" ")} ${n.html.slice(0, 160)} — ${(n.failureSummary ?? "").split("\n").slice(1).join(" ")}`,
      ),
    }));
  });
  return violations
    .filter((v) => BLOCKING.has(v.impact))
    .map((v) => `[${where}] ${v.id} (${v.impact}): ${v.help}\n    ${v.targets.slice(0, 6).join("\n    ")}`);
}

/** Collects the violations of several states of one screen; `done` fails the test with all of them. */
function checker(page, theme) {
  const found = [];
  return {
    async check(where) {
      found.push(...(await blockingViolations(page, `${where}, ${theme}`)));
    },
    /** Opens a dialog with `open`, checks it, closes it with Escape (or `close`). */
    async dialog(where, open, close) {
      await open();
      const dialog = page.getByRole("dialog").last();
      await dialog.waitFor();
      await this.check(where);
      if (close) await close(dialog);
      else await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    },
    done() {
      assert.deepEqual(found, [], `axe found blocking violations:\n${found.join("\n")}`);
    },
  };
}

describe("accessibility: every screen and dialog in both themes", () => {
  const shared = appForTests({ defaultTimeoutMs: 60_000 });
  let admin;
  let planId;
  let shareToken;

  const preset = (theme, extra = {}) => signedInPreset(admin, { theme, uiLanguage: "en", ...extra });

  test("an administrator with a saved plan, a saved tank and a share", async () => {
    ({ admin, planId, shareToken } = await tourAccount(shared.app));
  });

  test("the skip link is the first stop and reaches the depth in one Tab and Enter", async () => {
    const page = await shared.app.newPage("/dive-planner", { preset: preset("dark") });
    await page.getByTestId("depth-input").waitFor();
    await page.keyboard.press("Tab");
    const skip = page.getByRole("link", { name: "Skip to plan inputs" });
    assert.ok(await skip.evaluate((el) => el === document.activeElement && el.getBoundingClientRect().width > 1));
    await page.keyboard.press("Enter");
    assert.ok(await page.getByTestId("depth-input").evaluate((el) => el === document.activeElement));

    await page.goto(shared.app.baseUrl + "/conversions");
    await page.getByRole("main").locator("input").first().waitFor();
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    const focused = await page.evaluate(() => [
      document.activeElement.tagName,
      !!document.activeElement.closest("main"),
    ]);
    assert.deepEqual(focused, ["INPUT", true]);
  });

  test("a focused teal button shows a ring apart from its own colour, in both themes", async () => {
    for (const theme of ["dark", "light"]) {
      const page = await shared.app.newPage("/", { preset: { theme, uiLanguage: "en", disclaimer_accepted: "true" } });
      const login = page.getByRole("button", { name: "Login" });
      await login.waitFor();
      await login.focus();
      // Keyboard focus: Shift+Tab and back lands on the button as the keyboard would.
      await page.keyboard.press("Shift+Tab");
      await page.keyboard.press("Tab");
      const ring = await login.evaluate((el) => {
        const s = getComputedStyle(el);
        return {
          focused: el.matches(":focus-visible"),
          outline: s.outlineStyle,
          width: parseFloat(s.outlineWidth),
          offset: parseFloat(s.outlineOffset),
          colour: s.outlineColor,
          fill: s.backgroundColor,
          gap: s.boxShadow,
          page: getComputedStyle(document.body).backgroundColor,
        };
      });
      assert.ok(ring.focused, theme);
      assert.equal(ring.outline, "solid", theme);
      assert.ok(ring.width >= 2 && ring.offset >= 2, `${theme}: ${JSON.stringify(ring)}`);
      assert.notEqual(ring.colour, ring.fill, theme);
      assert.ok(ring.gap.startsWith(ring.page), `${theme}: the gap around the button has the page's colour`);
    }
  });

  test("sign-up: Tab from the password goes to the next field; Alt+F8 shows the password", async () => {
    const page = await shared.app.newPage("/", { preset: { uiLanguage: "en", disclaimer_accepted: "true" } });
    await page.getByRole("button", { name: "Sign Up" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByLabel("What should we call you?").fill("Nemo");
    await dialog.getByRole("button", { name: "Next" }).click();
    await dialog.getByLabel("Your email address").fill("nemo@reef.test");
    await dialog.getByLabel("Your email address").press("Enter");
    const password = dialog.getByLabel("Create a password", { exact: true });
    await password.fill("Deep-Blue-42");
    await password.press("Tab");
    assert.ok(
      await dialog.getByLabel("Confirm your password", { exact: true }).evaluate((el) => el === document.activeElement),
    );
    await password.focus();
    await password.press("Alt+F8");
    assert.equal(await password.getAttribute("type"), "text");
    await dialog.getByRole("button", { name: "Hide password" }).first().waitFor();
    await password.press("Alt+F8");
    assert.equal(await password.getAttribute("type"), "password");
  });

  for (const theme of ["dark", "light"]) {
    test(`welcome, sign-in, sign-up and reset (${theme})`, async () => {
      const page = await shared.app.newPage("/", { preset: { theme, uiLanguage: "en" } });
      const axe = checker(page, theme);
      await page.getByRole("button", { name: "I Understand and Accept" }).waitFor();
      await axe.check("welcome: safety notice");
      await page.getByRole("button", { name: "I Understand and Accept" }).click();
      await page.getByRole("button", { name: "Login" }).waitFor();
      await axe.check("welcome: actions");
      await axe.dialog("sign-in dialog", () => page.getByRole("button", { name: "Login" }).click());
      await axe.dialog("sign-up dialog", () => page.getByRole("button", { name: "Sign Up" }).click());
      // The picture's crop dialog opens over the sign-up dialog.
      await page.getByRole("button", { name: "Sign Up" }).click();
      await page.getByTestId("avatar-file").setInputFiles({ name: "me.png", mimeType: "image/png", buffer: PICTURE });
      await page.getByRole("button", { name: "Save Crop" }).waitFor();
      await axe.check("avatar crop dialog");
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Save Crop" }).waitFor({ state: "detached" });
      await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
      await axe.dialog("password reset dialog", () => page.getByRole("button", { name: "Forgot password?" }).click());
      await page.getByRole("button", { name: "Language" }).click();
      await axe.check("welcome: language menu");
      await page.keyboard.press("Escape");
      axe.done();
    });

    test(`planner with a plan: results, contingencies, dialogs and share tabs (${theme})`, async () => {
      const page = await shared.app.newPage(`/dive-planner?loadPlan=${planId}`, { preset: preset(theme) });
      const axe = checker(page, theme);
      await page.getByTestId("schedule-table").waitFor();
      await axe.check("planner: results");
      await page.getByTestId("contingencies-toggle").click();
      await page.getByTestId("contingency-row").nth(6).waitFor();
      await page.getByTestId("contingency-row").nth(1).getByRole("button").click();
      await page.getByTestId("contingency-detail").waitFor();
      await axe.check("planner: contingencies with a variant's detail");
      await axe.dialog("share / export dialog: Export PDF", async () => {
        await page.getByRole("button", { name: "Share / Export" }).click();
        await page.getByRole("dialog").getByRole("tab", { name: "Export PDF" }).click();
      });
      for (const tab of ["Share", "QR Code"]) {
        await axe.dialog(`share / export dialog: ${tab}`, async () => {
          await page.getByRole("button", { name: "Share / Export" }).click();
          await page.getByRole("dialog").getByRole("tab", { name: tab }).click();
        });
      }
      await axe.dialog("save plan dialog", () => page.getByRole("button", { name: "Save Plan" }).click());
      await page.getByRole("button", { name: "Load Plan" }).click();
      await page.getByTestId("load-plan-menu").waitFor();
      await axe.check("planner: load plan menu");
      await page.keyboard.press("Escape");
      await axe.dialog("tank dialog", () => page.getByRole("button", { name: "Add Deco Gas" }).click());
      await axe.dialog("decompression explanation", () =>
        page.getByRole("button", { name: "Learn more about these stops" }).click(),
      );
      await page.getByRole("switch", { name: "Multi-Level Dive" }).click();
      await page.getByRole("button", { name: "Add Level" }).waitFor();
      await axe.check("planner: multi-level");
      await axe.dialog("level dialog", () => page.getByRole("button", { name: "Add Level" }).click());
      await page.getByRole("radio", { name: /closed circuit|rebreather/i }).click();
      await axe.check("planner: rebreather");
      axe.done();
    });

    test(`dashboard, profile and account screens (${theme})`, async () => {
      const page = await shared.app.newPage("/dashboard", { preset: preset(theme) });
      const axe = checker(page, theme);
      await page.getByTestId("saved-tanks-card").getByText("Twin 12").waitFor();
      await page.getByText(TOUR_PLAN.name).first().waitFor();
      await axe.check("dashboard: saved plans and saved tanks");
      await axe.dialog("saved tank editor", () =>
        page.getByTestId("saved-tanks-card").getByRole("button", { name: "Add Tank" }).click(),
      );
      await page.getByRole("button", { name: "User menu" }).click();
      await page.getByRole("menu").waitFor();
      await axe.check("user menu");
      await page.getByRole("menuitem", { name: "Diver Profile" }).click();
      await page.getByTestId("header-title").getByText("Diver Profile").waitFor();
      await page.getByRole("main").getByRole("button").first().waitFor();
      await axe.check("diver profile");
      await page.getByRole("button", { name: "User menu" }).click();
      await page.getByRole("menuitem", { name: "Account" }).click();
      await page.getByRole("button", { name: "Delete My Account" }).waitFor();
      await axe.check("account settings");
      await axe.dialog("delete account dialog", () => page.getByRole("button", { name: "Delete My Account" }).click());
      // Last, as it leaves the profile edited: the guard of unsaved changes.
      await page.getByRole("button", { name: "User menu" }).click();
      await page.getByRole("menuitem", { name: "Diver Profile" }).click();
      await page.getByLabel("GF Low (%)").fill(theme === "dark" ? "35" : "40");
      await axe.dialog(
        "unsaved changes dialog",
        () => page.getByRole("link", { name: "Dive Planner" }).click(),
        (dialog) => dialog.getByRole("button", { name: "Stay and Save" }).click(),
      );
      axe.done();
    });

    test(`calculators and tools (${theme})`, async () => {
      const page = await shared.app.newPage("/conversions", { preset: preset(theme) });
      const axe = checker(page, theme);
      for (const [path, title] of [
        ["/conversions", "Conversions"],
        ["/mod-calculator", "MOD / EAD / END"],
        ["/gradient-factors", "Gradient Factors"],
        ["/blending", "Gas Blending"],
        ["/successive-dives", "Successive Dives"],
        ["/sac-calculator", "SAC / RMV"],
        ["/rock-bottom", "Rock Bottom"],
        ["/no-such-screen-here", null],
      ]) {
        await page.getByRole("navigation").first().waitFor();
        if (title) {
          await page.getByRole("link", { name: title }).first().click();
          await page.getByTestId("header-title").getByText(title, { exact: true }).waitFor();
          await page.getByRole("main").locator("input, button").first().waitFor();
        } else {
          await page.goto(shared.app.baseUrl + path);
          await page.getByText("You've dived too deep!").waitFor();
        }
        await axe.check(title ?? "not found");
      }
      axe.done();
    });

    test(`replay of a logged dive (${theme})`, async () => {
      const screen = tourScreens({ planId, shareToken }).find((row) => row.name === "replay");
      const page = await shared.app.newPage(screen.path, { preset: preset(theme) });
      const axe = checker(page, theme);
      await screen.ready(page);
      await page.getByTestId("replay-saved-plan").selectOption({ label: TOUR_PLAN.name });
      await page.getByTestId("replay-compare-problem").or(page.getByTestId("replay-comparison")).waitFor();
      await page.getByTestId("replay-replan-button").click();
      await page.getByTestId("replay-replan-summary").waitFor();
      await axe.check("replay: figures, chart, comparison and replan");
      axe.done();
    });

    test(`administration console and the shared-plan view (${theme})`, async () => {
      const page = await shared.app.newPage("/admin/users", { preset: preset(theme) });
      const axe = checker(page, theme);
      const row = page.getByTestId(`admin-user-${admin.user.id}`);
      await row.waitFor();
      await axe.check("admin: users");
      await axe.dialog("admin: user dialog", () => row.click());
      await page.goto(shared.app.baseUrl + "/admin/emails");
      await page.getByTestId("header-title").getByText("Email Logs").waitFor();
      const mail = page.locator('[data-testid^="admin-email-"]').first();
      await mail.waitFor();
      await axe.check("admin: e-mail log");
      await axe.dialog("admin: e-mail dialog", () => mail.click());

      const viewer = await shared.app.newPage(`/shared/${shareToken}`, { preset: { theme, uiLanguage: "en" } });
      const view = checker(viewer, theme);
      await viewer.getByTestId("shared-plan").waitFor();
      await view.check("shared plan");
      axe.done();
      view.done();
    });
  }
});
