import { Fragment } from "react";
import { useTranslation } from "react-i18next";
import { NavLink } from "react-router-dom";
import { Logo } from "../../shell/Logo";
import { SIDEBAR_ENTRIES } from "../routing/screenRegistry";

export function Sidebar({ onNavigate, footer }: { onNavigate?: () => void; footer?: React.ReactNode }) {
  const { t } = useTranslation();
  return (
    <nav aria-label={t("shell.mainNavigation")} className="flex h-full w-60 flex-col border-r border-line bg-surface-1">
      <div className="flex h-16 items-center px-5">
        <Logo height={28} />
      </div>
      <ul className="flex-1 space-y-0.5 overflow-y-auto px-3 py-2">
        {SIDEBAR_ENTRIES.map((e) => {
          const Icon = e.icon;
          return (
            <Fragment key={e.path}>
              <li>
                <NavLink
                  to={e.path}
                  end
                  onClick={onNavigate}
                  className={({ isActive }) =>
                    `flex items-center gap-3 rounded-md px-3 py-2 text-sm font-medium transition-colors duration-150 focus-ring ${
                      isActive
                        ? "bg-accent/15 text-[var(--vz-accent-text)]"
                        : "text-muted hover:bg-surface-3 hover:text-fg"
                    }`
                  }
                >
                  <Icon size={18} className="shrink-0" aria-hidden="true" />
                  <span className="min-w-0 hyphens-auto break-words">{t(e.key)}</span>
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
