import { useTranslation } from "react-i18next";
import { openExternalUrl } from "../shell/platform";
import { AdminBadge } from "./AdminBadge";
import type { EmailLogDetail } from "../account/client/types";
import { emailTypeColour, emailTypeLabel, localDateTime, statusColour } from "./adminRules";

function Fact({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs font-medium uppercase tracking-wide text-muted">{label}</dt>
      <dd className="text-sm text-fg break-words">{children}</dd>
    </div>
  );
}

/** One e-mail with its delivery events, as the user dialog and the e-mail dialog show it. */
export function EmailDetail({ email, showUser }: { email: EmailLogDetail; showUser: boolean }) {
  const { t, i18n } = useTranslation();
  const events = email.events ?? [];
  return (
    <div className="flex flex-col gap-4" data-testid="email-detail">
      <dl className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Fact label={t("admin.recipient")}>{email.recipient_email}</Fact>
        {showUser && email.user ? (
          <Fact label={t("admin.associatedUser")}>{email.user.name || email.user.email}</Fact>
        ) : null}
        <Fact label={t("admin.emailType")}>
          <AdminBadge colour={emailTypeColour(email.email_type)}>{emailTypeLabel(email.email_type, true)}</AdminBadge>
        </Fact>
        <Fact label={t("admin.status")}>
          <AdminBadge colour={statusColour(email.status)}>{email.status}</AdminBadge>
        </Fact>
        <Fact label={t("admin.subject")}>{email.subject}</Fact>
        <Fact label={t("admin.sentAt")}>{localDateTime(email.created_at, i18n.language)}</Fact>
        {email.sendgrid_message_id ? (
          <Fact label={t("admin.sendgridId")}>
            <span className="font-mono text-xs">{email.sendgrid_message_id}</span>
          </Fact>
        ) : null}
      </dl>
      <section>
        <h3 className="mb-2 text-sm font-semibold text-fg">
          {t("admin.eventTimeline")} ({events.length})
        </h3>
        {events.length === 0 ? (
          <p className="text-sm italic text-muted">{t("admin.noEvents")}</p>
        ) : (
          <ol className="flex flex-col gap-2 border-l border-line pl-3" data-testid="email-events">
            {events.map((event) => (
              <li key={event.id} className="flex flex-col gap-0.5 text-sm">
                <div className="flex flex-wrap items-center gap-2">
                  <AdminBadge colour={statusColour(event.event_type)}>{event.event_type}</AdminBadge>
                  <span className="text-xs text-muted">{localDateTime(event.timestamp, i18n.language)}</span>
                </div>
                {event.reason ? (
                  <p className="text-xs text-fg">
                    {t("admin.eventReason")} {event.reason}
                  </p>
                ) : null}
                {event.url ? (
                  <p className="text-xs text-fg">
                    {t("admin.eventUrl")}{" "}
                    <button
                      type="button"
                      className="break-all text-[var(--vz-accent-text)] underline"
                      onClick={() => void openExternalUrl(event.url ?? "")}
                    >
                      {event.url}
                    </button>
                  </p>
                ) : null}
                {event.ip ? (
                  <p className="text-xs text-fg">
                    {t("admin.eventIp")} {event.ip}
                  </p>
                ) : null}
                {event.user_agent ? (
                  <p className="text-xs text-fg break-all">
                    {t("admin.eventUserAgent")} {event.user_agent}
                  </p>
                ) : null}
              </li>
            ))}
          </ol>
        )}
      </section>
    </div>
  );
}
