// A tour of every screen for the size checks and the screenshot script: an administrator account
// with a saved plan, a saved tank and a share, and each screen's path with what to wait for before
// the screen counts as drawn.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { apiAs, createVerifiedUser, repoRoot, serverBinary, signedInPreset } from "./harness.mjs";

// A 60 m trimix dive with two decompression gases: every result panel and contingency has content.
export const TOUR_PLAN = {
  name: "Wall 60",
  max_depth: 60,
  bottom_time: 20,
  environment: { water_type: "salt", altitude: 0 },
  diver_profile: { use_imperial: false, gf_low: 30, gf_high: 70 },
  tanks: [
    { name: "Back Gas", gas: { o2: 18, he: 45 }, volume: 24, start_pressure: 232, reserve_pressure: 50 },
    { name: "Stage", gas: { o2: 50, is_bottom_gas: false, is_deco_gas: true }, volume: 11, start_pressure: 200 },
    { name: "Stage", gas: { o2: 100, is_bottom_gas: false, is_deco_gas: true }, volume: 7, start_pressure: 200 },
  ],
  circuit_type: "open",
};

/** A verified administrator (made with the server's create-admin) with a plan, a tank and a share. */
export async function tourAccount(app) {
  const login = await createVerifiedUser(app, { email: "chief@reef.test", name: "Chief Diver" });
  const made = spawnSync(serverBinary, ["create-admin", "--data-dir", app.dataDir, "--email", login.email], {
    input: login.password + "\n",
    encoding: "utf8",
  });
  assert.equal(made.status, 0, made.stderr);
  const res = await fetch(app.baseUrl + "/api/auth/login", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email: login.email, password: login.password }),
  });
  const admin = { ...(await res.json()), email: login.email, password: login.password };
  admin.user = await apiAs(app, admin, "POST", "/auth/accept-responsibility");
  const planId = (await apiAs(app, admin, "POST", "/dive-plans", TOUR_PLAN)).id;
  await apiAs(app, admin, "POST", "/saved-tanks", {
    name: "Twin 12",
    folder_id: null,
    o2: 21,
    he: 0,
    is_bottom_gas: true,
    is_deco_gas: false,
    tank_count: 2,
    volume: 12,
    start_pressure: 232,
    reserve_pressure: 50,
  });
  const shareToken = (await apiAs(app, admin, "POST", "/shared-plans", TOUR_PLAN)).share_token;
  return { admin, planId, shareToken };
}

/** Local-store keys for a tour page: the session (unless signed out), the theme and English. */
export function tourPreset(account, theme, { signedIn = true } = {}) {
  const base = { theme, uiLanguage: "en" };
  return signedIn ? signedInPreset(account.admin, base) : { ...base, disclaimer_accepted: "true" };
}

const title = (text) => async (page) => {
  await page.getByTestId("header-title").getByText(text, { exact: true }).waitFor();
  await page.getByRole("main").locator("input, button, table").first().waitFor();
};

/**
 * Every screen: name, path, whether it needs the session, and `ready(page)` which waits until it is
 * drawn (and opens what the screen hides behind a toggle).
 */
export function tourScreens(account) {
  return [
    {
      name: "welcome-notice",
      path: "/",
      signedIn: false,
      preset: { disclaimer_accepted: "false" },
      ready: (page) => page.getByRole("button", { name: "I Understand and Accept" }).waitFor(),
    },
    {
      name: "welcome",
      path: "/",
      signedIn: false,
      ready: (page) => page.getByRole("button", { name: "Login" }).waitFor(),
    },
    {
      name: "dashboard",
      path: "/dashboard",
      ready: async (page) => {
        await page.getByTestId("saved-tanks-card").getByText("Twin 12").waitFor();
        await page.getByText(TOUR_PLAN.name).first().waitFor();
      },
    },
    { name: "account", path: "/settings", ready: title("Account") },
    { name: "diver-profile", path: "/diver-profile", ready: title("Diver Profile") },
    { name: "conversions", path: "/conversions", ready: title("Conversions") },
    { name: "mod-calculator", path: "/mod-calculator", ready: title("MOD / EAD / END") },
    { name: "gradient-factors", path: "/gradient-factors", ready: title("Gradient Factors") },
    { name: "blending", path: "/blending", ready: title("Gas Blending") },
    { name: "successive-dives", path: "/successive-dives", ready: title("Successive Dives") },
    { name: "sac-calculator", path: "/sac-calculator", ready: title("SAC / RMV") },
    { name: "rock-bottom", path: "/rock-bottom", ready: title("Rock Bottom") },
    {
      name: "planner-empty",
      path: "/dive-planner",
      ready: (page) => page.getByTestId("depth-input").waitFor(),
    },
    {
      name: "planner-plan",
      path: `/dive-planner?loadPlan=${account.planId}`,
      ready: (page) => page.getByTestId("schedule-table").waitFor(),
    },
    {
      name: "planner-contingencies",
      path: `/dive-planner?loadPlan=${account.planId}`,
      ready: async (page) => {
        await page.getByTestId("schedule-table").waitFor();
        await page.getByTestId("contingencies-toggle").click();
        await page.getByTestId("contingency-row").nth(6).waitFor();
      },
    },
    {
      name: "replay",
      path: "/replay",
      ready: async (page) => {
        await page.getByTestId("replay-file").setInputFiles(join(repoRoot, "engine/tests/logs/two-dives.uddf"));
        await page.getByRole("button", { name: "Replay dive 1" }).click();
        await page.getByTestId("logged-profile-chart").locator(".logged-gas-line").first().waitFor();
      },
    },
    { name: "admin-users", path: "/admin/users", ready: title("Users") },
    { name: "admin-emails", path: "/admin/emails", ready: title("Email Logs") },
    {
      name: "shared-plan",
      path: `/shared/${account.shareToken}`,
      signedIn: false,
      ready: (page) => page.getByTestId("shared-plan").waitFor(),
    },
    {
      name: "not-found",
      path: "/404",
      signedIn: false,
      ready: (page) => page.getByText("You've dived too deep!").waitFor(),
    },
  ];
}
