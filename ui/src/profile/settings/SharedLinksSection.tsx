import { useCallback, useEffect, useState } from "react";
import { Link2, Trash2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorMessageFor, type AccountServiceClient, type ShareEntry } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { Button, Card, Spinner } from "../../shell/components";
import { ModalDialog } from "../../shell/ModalDialog";
import { showToast } from "../../shell/toast";

function shownDate(iso: string, language: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? iso : date.toLocaleDateString(language);
}

/** The diver's shared links: what each shows and since when, each revocable after a confirmation. */
export function SharedLinksSection({ client }: { client: AccountServiceClient }) {
  const { t, i18n } = useTranslation();
  const { token } = useAuth();
  const [shares, setShares] = useState<ShareEntry[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [revoking, setRevoking] = useState<ShareEntry | null>(null);
  const [running, setRunning] = useState(false);

  const load = useCallback(async () => {
    if (!token) return;
    setFailed(false);
    try {
      setShares(await client.listShares(token));
    } catch {
      setFailed(true);
    }
  }, [client, token]);

  useEffect(() => {
    void load();
  }, [load]);

  const nameOf = (share: ShareEntry) => share.name ?? t("profile.shared_link_unnamed");

  const revoke = async () => {
    if (!token || !revoking) return;
    setRunning(true);
    try {
      await client.revokeShare(token, revoking.id);
      setShares((current) => (current ?? []).filter((share) => share.id !== revoking.id));
      showToast(t("profile.shared_link_revoked"), "success");
      setRevoking(null);
    } catch (error) {
      showToast(t("profile.shared_link_revoke_failed"), "error", { description: errorMessageFor(error, t) });
    } finally {
      setRunning(false);
    }
  };

  let body;
  if (failed) {
    body = (
      <p role="alert" className="text-sm text-red-600 dark:text-red-400">
        {t("profile.shared_links_load_failed")}
      </p>
    );
  } else if (shares === null) {
    body = <Spinner />;
  } else if (shares.length === 0) {
    body = <p className="text-sm text-muted">{t("profile.shared_links_empty")}</p>;
  } else {
    body = (
      <ul className="flex flex-col divide-y divide-line" aria-label={t("profile.shared_links_title")}>
        {shares.map((share) => (
          <li key={share.id} className="flex items-center gap-3 py-2">
            <Link2 size={16} className="shrink-0 text-muted" aria-hidden="true" />
            <div className="min-w-0 flex-1">
              <p className="truncate text-sm font-medium text-fg">{nameOf(share)}</p>
              <p className="text-xs text-muted">
                {t("profile.shared_link_created", { date: shownDate(share.created_at, i18n.language) })}
              </p>
            </div>
            <Button
              variant="danger"
              aria-label={t("profile.shared_link_revoke_named", { name: nameOf(share) })}
              onClick={() => setRevoking(share)}
            >
              <Trash2 size={14} aria-hidden="true" />
              {t("profile.shared_link_revoke")}
            </Button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <Card title={t("profile.shared_links_title")} aria-label={t("profile.shared_links_title")}>
      <p className="mb-3 text-sm text-muted">{t("profile.shared_links_desc")}</p>
      {body}
      <ModalDialog
        open={revoking !== null}
        onClose={() => setRevoking(null)}
        title={t("profile.shared_link_revoke_title")}
        footer={
          <>
            <Button onClick={() => setRevoking(null)}>{t("common.cancel")}</Button>
            <Button variant="danger" disabled={running} onClick={() => void revoke()}>
              {t("profile.shared_link_revoke")}
            </Button>
          </>
        }
      >
        <p className="text-sm text-fg">
          {t("profile.shared_link_revoke_message", { name: revoking ? nameOf(revoking) : "" })}
        </p>
      </ModalDialog>
    </Card>
  );
}
