import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { applyStoredTheme } from "./shell/theme";
import { initI18n } from "./i18n";
import { platformKind } from "./shell/platform";
import { App } from "./app/App";
import { loadEngine } from "./engine/load";

// Start-up order: theme before anything is drawn, then the platform, then the catalogues and the
// language (synchronously), then the engine, then the root services and the router.
applyStoredTheme();
platformKind();
initI18n();

// The engine answers synchronously once loaded, so it is loaded before the first screen is drawn.
// A failure is logged and the screens that compute say so; the rest of the application still works.
void loadEngine()
  .catch((error: unknown) => console.error("The calculation engine could not be loaded", error))
  .finally(() => {
    createRoot(document.getElementById("root")!).render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
  });
