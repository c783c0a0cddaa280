import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { applyStoredTheme } from "./shell/theme";
import { initI18n } from "./i18n";
import { platformKind } from "./shell/platform";
import { App } from "./app/App";
import { mainScreenFor } from "./app/routing/screenRegistry";
import { SCREENS } from "./app/routing/screens";
import { loadEngine } from "./engine/load";

// Start-up order: theme before anything is drawn; the interface language's catalogue, the engine and
// the opened screen's code are fetched side by side; the root services and the router are drawn as
// soon as the catalogue is there (never with raw keys), the engine and the screen's code meanwhile
// still arriving.
applyStoredTheme();

// The language is chosen and its catalogue fetched first: it is what the first frame waits for.
const texts = initI18n();

// The engine answers synchronously once loaded; it is fetched and compiled while the first screen
// is drawn, and the screens that compute wait for it (engineSettled) behind their placeholder. A
// failure is logged and those screens say so; the rest of the application still works.
void loadEngine().catch((error: unknown) => console.error("The calculation engine could not be loaded", error));

// The code of the screen the window opens on is fetched beside the session check that precedes it.
const opened = mainScreenFor(location.pathname.split("/").filter(Boolean), true);
void SCREENS.find((row) => row.id === opened)
  ?.load()
  .catch(() => undefined);

platformKind();

// A catalogue that cannot be loaded is logged; the window is drawn all the same (never blank).
void texts
  .catch((error: unknown) => console.error("The interface texts could not be loaded", error))
  .then(() =>
    createRoot(document.getElementById("root")!).render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  );
