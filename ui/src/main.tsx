import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./index.css";
import { applyStoredTheme } from "./shell/theme";
import { initI18n } from "./i18n";
import { platformKind } from "./shell/platform";
import { App } from "./app/App";

// Start-up order: theme before anything is drawn, then the platform, then the catalogues and the
// language (synchronously), then the root services and the router.
applyStoredTheme();
platformKind();
initI18n();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
