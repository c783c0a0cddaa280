/** The administrator's list of accounts, searched and paged by the service. */
import { useState } from "react";
import { Search } from "lucide-react";
import { useTranslation } from "react-i18next";
import { accountServiceClient, type AccountServiceClient } from "../account/client/AccountServiceClient";
import { useAuth } from "../account/session/AuthSession";
import { Card, Spinner } from "../shell/components";
import { AdminBadge } from "./AdminBadge";
import { AdminUserDialog } from "./AdminUserDialog";
import { localDate } from "./adminRules";
import { Pager } from "./Pager";
import { usePagedList } from "./usePagedList";
import { useSearchTerm } from "./useSearchTerm";

export function AdminUsers({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const { t, i18n } = useTranslation();
  const { token } = useAuth();
  const [page, setPage] = useState(1);
  const [round, setRound] = useState(0);
  const [openUser, setOpenUser] = useState<number | null>(null);
  const search = useSearchTerm(() => setPage(1));
  const { list, loading, failure } = usePagedList(
    JSON.stringify([page, search.term]),
    () => client.adminListUsers(token ?? "", page, search.term),
    round,
  );

  return (
    <div className="flex flex-col gap-4" data-testid="admin-users">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <h2 className="text-xl font-semibold text-fg">{t("admin.userManagement")}</h2>
          <p className="text-sm text-muted">{t("admin.userManagementSubtitle")}</p>
        </div>
        <SearchField value={search.text} onChange={search.setText} placeholder={t("admin.searchUsers")} />
      </header>
      <Card className="overflow-x-auto p-0">
        {loading ? (
          <div className="flex justify-center py-10">
            <Spinner />
          </div>
        ) : failure !== null ? (
          <p role="alert" className="p-4 text-sm text-red-600 dark:text-red-400">
            {failure}
          </p>
        ) : (
          <table className="w-full text-left text-sm">
            <thead className="border-b border-line text-xs uppercase tracking-wide text-muted">
              <tr>
                <th className="px-4 py-2 font-medium">{t("admin.user")}</th>
                <th className="px-4 py-2 font-medium">{t("admin.status")}</th>
                <th className="px-4 py-2 font-medium">{t("admin.lastLogin")}</th>
                <th className="px-4 py-2 font-medium">{t("admin.dateJoined")}</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-line">
              {(list?.items ?? []).map((user) => (
                <tr
                  key={user.id}
                  tabIndex={0}
                  data-testid={`admin-user-${user.id}`}
                  onClick={() => setOpenUser(user.id)}
                  onKeyDown={(e) => {
                    if (e.key === "Enter" || e.key === " ") {
                      e.preventDefault();
                      setOpenUser(user.id);
                    }
                  }}
                  className="cursor-pointer hover:bg-surface-2 focus-ring"
                >
                  <td className="px-4 py-2">
                    <div className="font-medium text-fg">{user.name || t("admin.noName")}</div>
                    <div className="text-xs text-muted">{user.email}</div>
                  </td>
                  <td className="px-4 py-2">
                    <div className="flex flex-wrap gap-1">
                      <AdminBadge colour={user.is_email_verified ? "green" : "amber"}>
                        {user.is_email_verified ? t("admin.verified") : t("admin.unverified")}
                      </AdminBadge>
                      {user.is_active ? null : <AdminBadge colour="grey">{t("admin.inactive")}</AdminBadge>}
                    </div>
                  </td>
                  <td className="px-4 py-2 text-fg">
                    {user.last_login ? (
                      localDate(user.last_login, i18n.language)
                    ) : (
                      <em className="text-muted">{t("admin.never")}</em>
                    )}
                  </td>
                  <td className="px-4 py-2 text-fg">{localDate(user.date_joined, i18n.language)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Card>
      <footer className="flex flex-wrap items-center justify-between gap-3">
        <p className="text-sm text-muted">
          {t("admin.showingUsers", { shown: list?.items.length ?? 0, count: list?.total ?? 0 })}
        </p>
        <Pager page={page} pages={list?.pages ?? 1} onPage={setPage} />
      </footer>
      {openUser !== null ? (
        <AdminUserDialog
          userId={openUser}
          client={client}
          onClose={(deleted) => {
            setOpenUser(null);
            if (deleted) setRound((r) => r + 1);
          }}
        />
      ) : null}
    </div>
  );
}

export function SearchField({
  value,
  onChange,
  placeholder,
}: {
  value: string;
  onChange: (value: string) => void;
  placeholder: string;
}) {
  return (
    <label className="flex h-10 w-full max-w-xs items-center gap-2 rounded-md border border-line bg-surface-1 px-3 focus-within:ring-2 focus-within:ring-accent">
      <Search size={16} className="text-muted" aria-hidden="true" />
      <input
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(e) => onChange(e.target.value)}
        className="min-w-0 flex-1 bg-transparent text-sm text-fg outline-none placeholder:text-muted"
      />
    </label>
  );
}
