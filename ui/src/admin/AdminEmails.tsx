/** The log of e-mails the service sent, searched, filtered and paged by the service. */
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import {
  accountServiceClient,
  type AccountServiceClient,
  type EmailLogDetail,
} from "../account/client/AccountServiceClient";
import { useAuth } from "../account/session/AuthSession";
import { Card, Select, Spinner } from "../shell/components";
import { ModalDialog } from "../shell/ModalDialog";
import { AdminBadge } from "./AdminBadge";
import { emailTypeColour, emailTypeLabel, localDateTime, statusColour } from "./adminRules";
import { SearchField } from "./AdminUsers";
import { EmailDetail } from "./EmailDetail";
import { loadFailure } from "./loadFailure";
import { Pager } from "./Pager";
import { usePagedList } from "./usePagedList";
import { useSearchTerm } from "./useSearchTerm";

const TYPES = [
  ["", "admin.allTypes"],
  ["verification", "admin.verification"],
  ["password_reset", "admin.passwordReset"],
  ["email_change", "admin.emailChange"],
  ["warning", "admin.warning"],
] as const;

const STATUSES = [
  ["", "admin.allStatuses"],
  ["sent", "admin.statusSent"],
  ["delivered", "admin.statusDelivered"],
  ["open", "admin.statusOpen"],
  ["click", "admin.statusClick"],
  ["bounce", "admin.statusBounce"],
  ["dropped", "admin.statusDropped"],
] as const;

function EmailDialog({ id, onClose, client }: { id: number; onClose: () => void; client: AccountServiceClient }) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const [email, setEmail] = useState<EmailLogDetail | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    if (!token) return;
    let current = true;
    client.adminFetchEmail(token, id).then(
      (detail) => current && setEmail(detail),
      (error) => current && setFailure(loadFailure(error)),
    );
    return () => {
      current = false;
    };
  }, [token, id, client]);
  return (
    <ModalDialog open onClose={onClose} title={t("admin.emailDetails")} size="large">
      {failure !== null ? (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400">
          {failure}
        </p>
      ) : email ? (
        <EmailDetail email={email} showUser />
      ) : (
        <div className="flex justify-center py-8">
          <Spinner />
        </div>
      )}
    </ModalDialog>
  );
}

export function AdminEmails({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const { t, i18n } = useTranslation();
  const { token } = useAuth();
  const [page, setPage] = useState(1);
  const [emailType, setEmailType] = useState("");
  const [status, setStatus] = useState("");
  const [openEmail, setOpenEmail] = useState<number | null>(null);
  const search = useSearchTerm(() => setPage(1));
  const { list, loading, failure } = usePagedList(JSON.stringify([page, emailType, status, search.term]), () =>
    client.adminListEmails(token ?? "", page, { emailType, status, search: search.term }),
  );

  return (
    <div className="flex flex-col gap-4" data-testid="admin-emails">
      <header className="flex flex-col gap-3">
        <div>
          <h2 className="text-xl font-semibold text-fg">{t("admin.emailLogs")}</h2>
          <p className="text-sm text-muted">{t("admin.emailLogsSubtitle")}</p>
        </div>
        <div className="flex flex-wrap items-end gap-3">
          <SearchField value={search.text} onChange={search.setText} placeholder={t("admin.searchEmails")} />
          <Select
            aria-label={t("admin.emailType")}
            value={emailType}
            onChange={(e) => {
              setEmailType(e.target.value);
              setPage(1);
            }}
            options={TYPES.map(([value, key]) => ({ value, label: t(key) }))}
          />
          <Select
            aria-label={t("admin.status")}
            value={status}
            onChange={(e) => {
              setStatus(e.target.value);
              setPage(1);
            }}
            options={STATUSES.map(([value, key]) => ({ value, label: t(key) }))}
          />
        </div>
      </header>
      <Card className="p-0">
        {loading ? (
          <div className="flex justify-center py-10">
            <Spinner />
          </div>
        ) : failure !== null ? (
          <p role="alert" className="p-4 text-sm text-red-600 dark:text-red-400">
            {failure}
          </p>
        ) : (
          <ul className="divide-y divide-line">
            {(list?.items ?? []).map((log) => (
              <li key={log.id}>
                <button
                  type="button"
                  data-testid={`admin-email-${log.id}`}
                  onClick={() => setOpenEmail(log.id)}
                  className="flex w-full flex-col gap-1 px-4 py-3 text-left hover:bg-surface-2 focus-ring"
                >
                  <span className="flex flex-wrap items-center gap-2">
                    <AdminBadge colour={emailTypeColour(log.email_type)}>
                      {emailTypeLabel(log.email_type, false)}
                    </AdminBadge>
                    <AdminBadge colour={statusColour(log.status)}>{log.status}</AdminBadge>
                  </span>
                  <span className="text-sm font-medium text-fg">{log.subject}</span>
                  <span className="text-xs text-muted">
                    {log.user?.name ? `${log.user.name} (${log.recipient_email})` : log.recipient_email}
                    {" • "}
                    {localDateTime(log.created_at, i18n.language)}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </Card>
      <footer className="flex flex-wrap items-center justify-between gap-3">
        <p className="text-sm text-muted">
          {t("admin.showingEmails", { shown: list?.items.length ?? 0, count: list?.total ?? 0 })}
        </p>
        <Pager page={page} pages={list?.pages ?? 1} onPage={setPage} />
      </footer>
      {openEmail !== null ? <EmailDialog id={openEmail} client={client} onClose={() => setOpenEmail(null)} /> : null}
    </div>
  );
}
