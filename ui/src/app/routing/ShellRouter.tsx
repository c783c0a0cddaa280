import { Suspense, lazy, useEffect, useState, type ReactNode } from "react";
import { Navigate, useLocation } from "react-router-dom";
import { useAuth } from "../../account/session/AuthSession";
import { engineSettled, isEngineSettled } from "../../engine/engine";
import { Main } from "../layout/Main";
import { NotFound } from "../NotFound";
import { LanguageSwitcher } from "../LanguageSwitcher";
import { WelcomeScreen } from "../welcome/WelcomeScreen";
import { resolvePath } from "./screenRegistry";

// Screens that compute are drawn once the engine's load has finished (see main.tsx).
const SharedPlanView = lazy(() =>
  Promise.all([import("../../planner"), engineSettled()]).then(([m]) => ({ default: m.SharedPlanView })),
);

/** Draws its children once the engine's load has finished, the loading screen until then. */
function AfterEngine({ children }: { children: ReactNode }) {
  const [settled, setSettled] = useState(isEngineSettled);
  useEffect(() => {
    if (!settled) void engineSettled().then(() => setSettled(true));
  }, [settled]);
  return settled ? children : <LoadingScreen />;
}

/** Centred spinner while the session is being restored (deliberately not translated). */
export function LoadingScreen() {
  return (
    <div className="flex h-full items-center justify-center bg-bg" role="status">
      <span className="inline-flex items-center gap-3 text-muted">
        <span className="spinner h-6 w-6" aria-hidden="true" />
        <span>Loading...</span>
      </span>
    </div>
  );
}

/** Draws the screen for the current location, or sends the window where it belongs. */
export function ShellRouter() {
  const { pathname, search } = useLocation();
  const { status, user } = useAuth();
  const r = resolvePath(pathname, status, !!user?.is_superuser);
  switch (r.kind) {
    case "welcome":
      return (
        <AfterEngine>
          <WelcomeScreen />
        </AfterEngine>
      );
    case "shared":
      return (
        <Suspense fallback={<LoadingScreen />}>
          <SharedPlanView token={r.token} languageSwitcher={<LanguageSwitcher />} />
        </Suspense>
      );
    case "notFound":
      return <NotFound fullWindow />;
    case "loading":
      return <LoadingScreen />;
    case "redirect":
      // Query strings travel on only to the dashboard hand-over from "/".
      return <Navigate to={r.to === "/dashboard" ? r.to + search : r.to} replace />;
    case "main":
      return <Main screen={r.screen} />;
  }
}
