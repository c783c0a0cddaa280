// The report as a PDF (A4 pages of searchable text, the schedule on the first), and sharing: the link opens a
// read-only view for anyone signed out, and the QR code reads back as the link.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { apiAs, appForTests, signedInPreset } from "./harness.mjs";

const shared = appForTests({ defaultTimeoutMs: 60_000, withVerifiedUser: true });

// A 60 m trimix dive with two deco gases: every section of the report has content.
const TRIMIX = {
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

function api(method, path, body) {
  return apiAs(shared.app, shared.login, method, path, body);
}

async function plannerWithPlan() {
  const { app, login } = shared;
  if (!login.user.responsibility_accepted) login.user = await api("POST", "/auth/accept-responsibility");
  const seed = await api("POST", "/dive-plans", TRIMIX);
  const page = await app.newPage(`/dive-planner?loadPlan=${seed.id}`, { preset: signedInPreset(login) });
  await page.getByTestId("schedule-table").waitFor();
  await page.getByRole("button", { name: "Share / Export" }).click();
  return { page, dialog: page.getByRole("dialog", { name: "Share / Export" }) };
}

test("Export PDF: A4 pages of real text in an embedded font, named after the plan in its own letters", async () => {
  const { page, dialog } = await plannerWithPlan();
  // The runtime table's stops as the screen writes them: the PDF must hold the same words.
  const phases = await page.getByTestId("schedule-table").locator("tbody tr td:first-child").allInnerTexts();
  const stops = phases.map((p) => p.trim()).filter((p) => /^Stop @/.test(p));
  assert.ok(stops.length >= 3, `stops on screen: ${stops.join(", ")}`);
  await dialog.getByRole("tab", { name: "Export PDF" }).click();
  await dialog.getByLabel(/Dive Name/).fill("Стена 60 m: Żółć/ü");
  // The hidden report exists only while the dialog is open: measure it before exporting.
  const { height, width } = await page.evaluate(() => {
    const r = document.querySelector('[data-testid="plan-report"]');
    return { height: r.offsetHeight, width: r.offsetWidth };
  });
  const [download] = await Promise.all([page.waitForEvent("download"), dialog.getByTestId("export-pdf").click()]);
  // Letters of any language stay; only what file systems refuse (":" and "/") goes.
  assert.equal(download.suggestedFilename(), "Стена-60-m-Żółćü.pdf");
  await dialog.waitFor({ state: "detached" });

  const dir = mkdtempSync(join(tmpdir(), "vodozor-pdf-"));
  try {
    const file = join(dir, "report.pdf");
    await download.saveAs(file);
    const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
    const pages = Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
    assert.match(info, /Page size:\s+595\.2\d* x 841\.8\d* pts \(A4\)/);
    // The report's own layout says how many pages it needs: at least its height over a page's
    // capacity, at most one more for pages ended early at a section.
    const least = Math.ceil(height / ((277 * width) / 190));
    assert.ok(pages >= least && pages <= least + 1, `${pages} pages for ${height} units (at least ${least})`);
    // Text and lines, not pictures: a few pages of them stay far below a page picture's size.
    const bytes = statSync(file).size;
    assert.ok(bytes < 300_000, `${bytes} bytes`);
    assert.equal(execFileSync("pdfimages", ["-list", file], { encoding: "utf8" }).trim().split("\n").length, 2);

    // Every font the text uses is embedded (listed with "yes" in pdffonts' "emb" column).
    const fonts = execFileSync("pdffonts", [file], { encoding: "utf8" }).trim().split("\n").slice(2);
    assert.ok(fonts.length >= 1, "fonts listed");
    for (const row of fonts) assert.match(row, /\s(yes)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+$/, row);

    const text = execFileSync("pdftotext", [file, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
    for (const part of ["Стена 60 m: Żółć/ü", "Dive Plan", "Deco Schedule", "Tx18/45", "EAN50", ...stops])
      assert.ok(text.includes(part), `"${part}" in the PDF's text`);

    execFileSync("pdftoppm", ["-f", "1", "-l", "1", "-r", "50", "-png", file, join(dir, "page")]);
    const png = readdirSync(dir).find((f) => f.endsWith(".png"));
    assert.ok(png, "page 1 rendered");
    // Page 1 carries the title, the figures, the chart and the start of the plan table: far from blank.
    const ink = Number(
      execFileSync("convert", [join(dir, png), "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"], {
        encoding: "utf8",
      }),
    );
    assert.ok(ink < 0.97, `page 1 mean brightness ${ink}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.deepEqual(shared.app.pageErrors, []);
});

test("a share link opens the read-only view signed out; its QR code reads back as the link", async () => {
  await shared.app.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: shared.app.baseUrl });
  const { page, dialog } = await plannerWithPlan();
  await dialog.getByLabel(/Dive Name/).fill("Wall sixty");
  await dialog.getByRole("tab", { name: "QR Code" }).click();
  await dialog.getByRole("button", { name: "Generate QR code" }).click();
  const qr = dialog.getByTestId("share-qr");
  await qr.waitFor();
  await dialog.getByRole("tab", { name: "Share" }).click();
  const link = await dialog.getByTestId("share-link").inputValue();
  assert.match(link, new RegExp(`^${shared.app.baseUrl}/shared/[A-Za-z0-9_-]+$`));
  // Generating the code also put the link on the clipboard.
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);

  await dialog.getByRole("tab", { name: "QR Code" }).click();
  const dir = mkdtempSync(join(tmpdir(), "vodozor-qr-"));
  try {
    const image = join(dir, "qr.png");
    // The code's white frame gives the reader its quiet zone.
    writeFileSync(image, await qr.locator("xpath=..").screenshot());
    const decoded = execFileSync("zbarimg", ["--quiet", "--raw", image], { encoding: "utf8" }).trim();
    assert.equal(decoded, link);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }

  // Anyone, signed out: the read-only view with the plan's figures and schedule.
  const viewer = await shared.app.newPage(new URL(link).pathname);
  await viewer.getByTestId("shared-plan").waitFor();
  await viewer.getByRole("heading", { name: "Wall sixty" }).waitFor();
  await viewer.getByText("This plan was shared by Test Diver.").waitFor();
  const text = await viewer.getByTestId("shared-plan").innerText();
  for (const part of ["Dive Parameters", "60 m", "Deco Schedule", "Tx18/45", "EAN50"])
    assert.ok(text.includes(part), part);

  const missing = await shared.app.newPage("/shared/no-such-token");
  await missing.getByText("Shared plan not found").waitFor();
  assert.deepEqual(shared.app.pageErrors, []);
});
