import { lazy, Suspense, useEffect, useRef, useState, type ComponentType, type LazyExoticComponent } from "react";
import { Menu, X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router-dom";
import { Spinner } from "../../shell/components";
import { NotFound } from "../NotFound";
import { capitaliseWords, headerScreenFor, type MainScreenId } from "../routing/screenRegistry";
import { SCREENS } from "../routing/screens";
import { Footer } from "./Footer";
import { Sidebar } from "./Sidebar";
import { UserMenu } from "./UserMenu";
import { useResponsibilityConfirmation } from "./useResponsibilityConfirmation";

const HEADER_SCROLL_THRESHOLD_PX = 10;

/** Each screen's code, loaded the first time it is shown. */
const SCREEN_COMPONENTS = new Map<MainScreenId, LazyExoticComponent<ComponentType>>(
  SCREENS.map((r) => [r.id, lazy(() => r.load().then((component) => ({ default: component })))]),
);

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

  return (
    <div className="flex h-full bg-bg">
      <aside className="hidden shrink-0 md:block">
        <Sidebar />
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
          className="min-h-0 flex-1 overflow-y-auto px-6 pb-6 pt-2"
          onScroll={(e) => setScrolled(e.currentTarget.scrollTop > HEADER_SCROLL_THRESHOLD_PX)}
        >
          {Screen ? (
            <Suspense
              fallback={
                <div className="flex justify-center py-16">
                  <Spinner />
                </div>
              }
            >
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
