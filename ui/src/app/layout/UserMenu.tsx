import { useCallback, useRef, useState } from "react";
import { LogOut, Mail, Settings, User, UserCircle2, Users } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { useAuth } from "../../account/session/AuthSession";
import { useOutsideClose } from "../../shell/useOutsideClose";

/**
 * The signed-in user's menu: account, diver profile, the administration group for superusers,
 * and logout. `placement` opens the list below (header) or above (narrow sidebar).
 */
export function UserMenu({ placement = "below" }: { placement?: "below" | "above" }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { user, logout } = useAuth();
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsideClose(ref, open, close);
  if (!user) return null;

  const go = (path: string) => {
    setOpen(false);
    navigate(path);
  };
  const avatar = user.avatar?.small ? (user.avatar.medium ?? user.avatar.small) : null;
  const item = "flex w-full items-center gap-2 px-3 py-2 text-left text-sm text-fg hover:bg-surface-3 focus-ring";

  return (
    <div ref={ref} className="relative">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-label={`${t("shell.userMenu")}, ${user.name}`}
        onClick={() => setOpen((o) => !o)}
        className="flex items-center gap-2 rounded-full p-0.5 hover:bg-surface-3 focus-ring"
      >
        {avatar ? (
          <img src={avatar} alt="" className="h-8 w-8 rounded-full object-cover" />
        ) : (
          <UserCircle2 size={30} className="text-muted" aria-hidden="true" />
        )}
        <span className="max-w-40 truncate pr-2 text-sm text-fg">{user.name}</span>
      </button>
      {open ? (
        <div
          role="menu"
          className={`absolute right-0 z-30 w-56 rounded-lg border border-line bg-surface-1 py-1 shadow-xl ${
            placement === "below" ? "top-full mt-2" : "bottom-full mb-2"
          }`}
        >
          <button role="menuitem" type="button" className={item} onClick={() => go("/settings")}>
            <Settings size={16} aria-hidden="true" />
            {t("navigation.account")}
          </button>
          <button role="menuitem" type="button" className={item} onClick={() => go("/diver-profile")}>
            <User size={16} aria-hidden="true" />
            {t("navigation.diverProfile")}
          </button>
          {user.is_superuser ? (
            <div role="group" aria-labelledby="user-menu-admin">
              <hr className="my-1 border-line" />
              <p
                id="user-menu-admin"
                className="px-3 pb-1 pt-1 text-xs font-semibold uppercase tracking-wide text-red-600 dark:text-red-400"
              >
                {t("navigation.admin")}
              </p>
              <button role="menuitem" type="button" className={item} onClick={() => go("/admin/users")}>
                <Users size={16} aria-hidden="true" />
                {t("navigation.adminUsers")}
              </button>
              <button role="menuitem" type="button" className={item} onClick={() => go("/admin/emails")}>
                <Mail size={16} aria-hidden="true" />
                {t("navigation.adminEmails")}
              </button>
              <hr className="my-1 border-line" />
            </div>
          ) : null}
          <button
            role="menuitem"
            type="button"
            className={item}
            onClick={() => {
              setOpen(false);
              void logout();
            }}
          >
            <LogOut size={16} aria-hidden="true" />
            {t("common.logout")}
          </button>
        </div>
      ) : null}
    </div>
  );
}
