import { lazy, Suspense, useEffect, useRef, useState, type ComponentType, type LazyExoticComponent } from "react";
import { Menu, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router-dom";
import { engineSettled } from "../../engine/engine";
import { NotFound } from "../NotFound";
import { capitaliseWords, headerScreenFor, type MainScreenId } from "../routing/screenRegistry";
import { SCREENS } from "../routing/screens";
import { Footer } from "./Footer";
import { Sidebar } from "./Sidebar";
import { UserMenu } from "./UserMenu";
import { useResponsibilityConfirmation } from "./useResponsibilityConfirmation";

const HEADER_SCROLL_THRESHOLD_PX = 10;

/** Each screen's code, loaded the first time it is shown; screens wait for the engine's load too. */
const SCREEN_COMPONENTS = new Map<MainScreenId, LazyExoticComponent<ComponentType>>(
  SCREENS.map((r) => [
    r.id,
    lazy(() => Promise.all([r.load(), engineSettled()]).then(([component]) => ({ default: component }))),
  ]),
);

/** While a screen's code and the engine load: the quiet outline of a screen, not a spinner. */
function ScreenPlaceholder() {
  return (
    <div role="status" aria-busy="true" className="mx-auto max-w-6xl space-y-4 motion-safe:animate-pulse">
      <span className="sr-only">…</span>
      {["h-12", "h-40", "h-64"].map((height) => (
        <div key={height} className={`${height} rounded-lg border border-line bg-surface-1`} />
      ))}
    </div>
  );
}

/** The fields a diver types into, in the order a skip link looks for the first one. */
const FIELDS =
  'input:not([type="hidden"]):not([type="file"]):not([disabled]), select:not([disabled]), textarea:not([disabled])';

/** Moves focus past the navigation: to the screen's first field, else to the main area itself. */
function skipToContent(main: HTMLElement | null) {
  if (!main) return;
  const field = Array.from(main.querySelectorAll<HTMLElement>(FIELDS)).find((el) => el.getClientRects().length > 0);
  (field ?? main).focus();
}

/** The signed-in layout: sidebar, header with title and user menu, the screen, and the footer. */
export function Main({ screen }: { screen: MainScreenId | "notFound" }) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const contentRef = useRef<HTMLElement>(null);
  const [scrolled, setScrolled] = useState(false);
  const [drawerOpen, setDrawerOpen] = useState(false);
  useResponsibilityConfirmation();

  // Every change of path starts the content at the top.
  useEffect(() => {
    contentRef.current?.scrollTo?.({ top: 0 });
    setScrolled(false);
    setDrawerOpen(false);
  }, [pathname]);

  const Screen = screen === "notFound" ? null : SCREEN_COMPONENTS.get(screen);
  const header = headerScreenFor(pathname);
  const Icon = header.icon;
  const title = capitaliseWords(t(header.key));

  const onPlanner = pathname.startsWith("/dive-planner");

  return (
    <div className="flex h-full overflow-clip bg-bg">
      <a
        href="#main-content"
        onClick={(e) => {
          e.preventDefault();
          skipToContent(contentRef.current);
        }}
        className="sr-only z-50 rounded-md bg-surface-1 px-4 py-2 text-sm font-medium text-fg shadow-lg focus:not-sr-only focus:fixed focus:left-3 focus:top-3"
      >
        {t(onPlanner ? "shell.skipToPlanInputs" : "shell.skipToContent")}
      </a>
      <aside className="hidden shrink-0 md:block">
        <Sidebar collapsible />
      </aside>
      {drawerOpen ? (
        <div className="fixed inset-0 z-40 md:hidden">
          <div className="absolute inset-0 bg-slate-950/60" onClick={() => setDrawerOpen(false)} aria-hidden="true" />
          <div className="relative h-full w-60">
            <Sidebar onNavigate={() => setDrawerOpen(false)} footer={<UserMenu placement="above" />} />
            <button
              type="button"
              aria-label={t("shell.closeMenu")}
              onClick={() => setDrawerOpen(false)}
              className="absolute -right-10 top-3 rounded-md bg-surface-1 p-1.5 text-fg focus-ring"
            >
              <X size={18} aria-hidden="true" />
            </button>
          </div>
        </div>
      ) : null}
      <div className="flex min-w-0 flex-1 flex-col">
        <header
          className={`sticky top-0 z-20 flex h-16 shrink-0 items-center gap-3 px-6 transition-shadow duration-150 ${
            scrolled ? "bg-surface-1 shadow-md" : "bg-transparent"
          }`}
        >
          <button
            type="button"
            aria-label={t("shell.openMenu")}
            onClick={() => setDrawerOpen(true)}
            className="rounded-md p-1.5 text-fg hover:bg-surface-3 focus-ring md:hidden"
          >
            <Menu size={20} aria-hidden="true" />
          </button>
          <Icon size={22} className="text-[var(--vz-accent-text)]" aria-hidden="true" />
          <h1 className="flex-1 truncate text-lg font-semibold text-fg" data-testid="header-title">
            {title}
          </h1>
          <div className="hidden md:block">
            <UserMenu />
          </div>
        </header>
        <main
          ref={contentRef}
          id="main-content"
          tabIndex={-1}
          className="relative min-h-0 flex-1 overflow-y-auto overscroll-contain px-6 pb-6 pt-2 outline-none"
          onScroll={(e) => setScrolled(e.currentTarget.scrollTop > HEADER_SCROLL_THRESHOLD_PX)}
        >
          {Screen ? (
            <Suspense fallback={<ScreenPlaceholder />}>
              <Screen />
            </Suspense>
          ) : (
            <NotFound />
          )}
        </main>
        <Footer />
      </div>
    </div>
  );
}
