import { useState } from "react";
import { AlertTriangle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorMessageFor, type AccountServiceClient } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { Button, Card, TextField } from "../../shell/components";
import { confirmationWord, confirmsWith, TypedConfirmation } from "../../shell/components/TypedConfirmation";
import { ModalDialog } from "../../shell/ModalDialog";
import { plannerDraftKey, removeStore } from "../../shell/localStore";
import { showToast } from "../../shell/toast";

export function DeleteAccountSection({ client }: { client: AccountServiceClient }) {
  const { t } = useTranslation();
  const { token, user, logout } = useAuth();
  const [open, setOpen] = useState(false);
  const [entry, setEntry] = useState("");
  const [password, setPassword] = useState("");
  const [running, setRunning] = useState(false);

  const remove = async () => {
    if (!token) return;
    setRunning(true);
    try {
      await client.deleteAccount(token, password);
      // The account is gone: so is the planner draft this machine kept for it.
      if (user) removeStore(plannerDraftKey(user.id));
      showToast(t("profile.deleteAccountSuccess"), "success", { description: t("profile.deleteAccountSuccessDesc") });
      setOpen(false);
      await logout();
    } catch (error) {
      showToast(t("profile.deleteAccountFailed"), "error", { description: errorMessageFor(error, t) });
    } finally {
      setRunning(false);
    }
  };

  return (
    <Card title={t("profile.deleteAccount")} className="border-red-500/50">
      <p className="mb-3 text-sm text-muted">{t("profile.deleteAccountDesc")}</p>
      <Button
        variant="danger"
        onClick={() => {
          setEntry("");
          setPassword("");
          setOpen(true);
        }}
      >
        {t("profile.deleteAccountButton")}
      </Button>
      <ModalDialog
        open={open}
        onClose={() => setOpen(false)}
        title={t("profile.deleteAccountConfirmTitle")}
        footer={
          <>
            <Button onClick={() => setOpen(false)}>{t("common.cancel")}</Button>
            <Button
              variant="danger"
              disabled={running || password === "" || !confirmsWith(entry, confirmationWord(t))}
              onClick={() => void remove()}
            >
              {running ? t("profile.deletingAccount") : t("profile.deleteAccountButton")}
            </Button>
          </>
        }
      >
        <div className="flex flex-col gap-3">
          <p className="text-sm text-fg">{t("profile.deleteAccountConfirmMessage")}</p>
          <p className="flex gap-2 rounded-md border border-red-500/40 bg-red-500/10 p-3 text-sm text-red-700 dark:text-red-300">
            <AlertTriangle size={16} className="mt-0.5 shrink-0" aria-hidden="true" />
            {t("profile.deleteAccountWarning")}
          </p>
          <TextField
            label={t("profile.current_password")}
            placeholder={t("profile.current_password_placeholder")}
            type="password"
            autoComplete="current-password"
            value={password}
            onChange={(event) => setPassword(event.target.value)}
            disabled={running}
          />
          <TypedConfirmation
            instructionKey="profile.deleteAccountConfirmType"
            value={entry}
            onChange={setEntry}
            disabled={running}
          />
        </div>
      </ModalDialog>
    </Card>
  );
}
