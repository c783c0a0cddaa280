import { useEffect } from "react";
import { BrowserRouter } from "react-router-dom";
import { AuthProvider } from "../account/session/AuthSession";
import { MeasurementPreferenceProvider } from "../account/session/MeasurementPreference";
import { bridge } from "../shell/platform";
import { ShellRouter } from "./routing/ShellRouter";
import { ToastArea } from "../shell/toast";

let bootedSent = false;

/** Tells the desktop shell, once per run, that the first screen has been drawn. */
function useBootedSignal() {
  useEffect(() => {
    if (bootedSent) return;
    bootedSent = true;
    requestAnimationFrame(() => {
      void bridge()
        ?.invoke("booted", { path: window.location.pathname })
        .catch(() => undefined);
    });
  }, []);
}

/** Root services, outermost first: session, measurement preference, notifications and router. */
export function App() {
  useBootedSignal();
  return (
    <AuthProvider>
      <MeasurementPreferenceProvider>
        <BrowserRouter>
          <ToastArea />
          <ShellRouter />
        </BrowserRouter>
      </MeasurementPreferenceProvider>
    </AuthProvider>
  );
}
