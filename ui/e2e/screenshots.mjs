// Screenshots of every screen at 800 × 600 and 1280 × 800 in both themes, for looking at by eye.
//
//   VODOZOR_SHOTS_DIR=/tmp/shots node ui/e2e/screenshots.mjs [name-filter]
//
// Writes <screen>-<width>x<height>-<theme>.png into the folder (made if missing). Uses the same
// server, interface build and browser as the end-to-end tests (see harness.mjs for the variables).
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { tourAccount, tourPreset, tourScreens } from "./screenTour.mjs";

const out = process.env.VODOZOR_SHOTS_DIR;
if (!out) {
  console.error("set VODOZOR_SHOTS_DIR to the folder the screenshots go to");
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const filter = process.argv[2];

const SIZES = [
  { width: 800, height: 600 },
  { width: 1280, height: 800 },
];

const app = await startApp();
app.context.setDefaultTimeout(60_000);
try {
  const account = await tourAccount(app);
  for (const screen of tourScreens(account)) {
    if (filter && !screen.name.includes(filter)) continue;
    for (const size of SIZES) {
      for (const theme of ["dark", "light"]) {
        const page = await app.newPage(screen.path, {
          preset: { ...tourPreset(account, theme, { signedIn: screen.signedIn !== false }), ...screen.preset },
          beforeStart: (p) => p.setViewportSize(size),
        });
        await screen.ready(page);
        const file = join(out, `${screen.name}-${size.width}x${size.height}-${theme}.png`);
        await page.screenshot({ path: file });
        console.log(file);
      }
    }
  }
} finally {
  await app.close();
}
