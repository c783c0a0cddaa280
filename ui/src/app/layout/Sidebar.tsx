import { Fragment } from "react";
import { useTranslation } from "react-i18next";
import { NavLink } from "react-router-dom";
import { Logo } from "../../shell/Logo";
import { SIDEBAR_ENTRIES } from "../routing/screenRegistry";

/**
 * The navigation list. `collapsible`: below the large breakpoint (1024 px) it narrows to a rail of
 * icons, each still named by its label (read by assistive technology, shown as a tooltip).
 */
export function Sidebar({
  onNavigate,
  footer,
  collapsible = false,
}: {
  onNavigate?: () => void;
  footer?: React.ReactNode;
  collapsible?: boolean;
}) {
  const { t } = useTranslation();
  const rail = collapsible;
  return (
    <nav
      aria-label={t("shell.mainNavigation")}
      className={`flex h-full flex-col border-r border-line bg-surface-1 ${rail ? "w-16 lg:w-60" : "w-60"}`}
    >
      <div className={`flex h-16 items-center ${rail ? "justify-center lg:justify-start lg:px-5" : "px-5"}`}>
        {/* On the rail only the logo's glyph shows. */}
        <div className={rail ? "w-[22px] overflow-hidden lg:w-auto" : undefined}>
          <Logo height={28} />
        </div>
      </div>
      <ul className={`flex-1 space-y-0.5 overflow-y-auto py-2 ${rail ? "px-2 lg:px-3" : "px-3"}`}>
        {SIDEBAR_ENTRIES.map((e) => {
          const Icon = e.icon;
          return (
            <Fragment key={e.path}>
              <li>
                <NavLink
                  to={e.path}
                  end
                  onClick={onNavigate}
                  title={rail ? t(e.key) : undefined}
                  className={({ isActive }) =>
                    `flex items-center gap-3 rounded-md py-2 text-sm font-medium transition-colors duration-150 focus-ring ${
                      rail ? "justify-center px-0 lg:justify-start lg:px-3" : "px-3"
                    } ${
                      isActive
                        ? "bg-accent/15 text-[var(--vz-accent-text)]"
                        : "text-muted hover:bg-surface-3 hover:text-fg"
                    }`
                  }
                >
                  <Icon size={18} className="shrink-0" aria-hidden="true" />
                  <span className={`min-w-0 hyphens-auto break-words ${rail ? "sr-only lg:not-sr-only" : ""}`}>
                    {t(e.key)}
                  </span>
                </NavLink>
              </li>
              {e.sidebar === "entryThenSeparator" ? (
                <li role="separator" aria-hidden="true">
                  <hr className="my-2 border-line" />
                </li>
              ) : null}
            </Fragment>
          );
        })}
      </ul>
      {footer ? <div className="border-t border-line p-3">{footer}</div> : null}
    </nav>
  );
}
