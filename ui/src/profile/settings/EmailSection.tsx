import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessageFor } from "../../account/client/AccountServiceClient";
import { LabelledCodeInput } from "../../account/controls/LabelledCodeInput";
import { CODE_LENGTH } from "../../account/controls/VerificationCodeInput";
import { useAuth } from "../../account/session/AuthSession";
import { Button, Card, TextField } from "../../shell/components";
import { showToast } from "../../shell/toast";
import type { SettingsSectionProps } from "./AccountSettings";

export function EmailSection({ client, busy, setBusy }: SettingsSectionProps) {
  const { t } = useTranslation();
  const { token, user, updateUser } = useAuth();
  const [newEmail, setNewEmail] = useState("");
  const [password, setPassword] = useState("");
  const [view, setView] = useState<"request" | "code">("request");
  const [code, setCode] = useState("");
  const [message, setMessage] = useState<{ text: string; ok?: boolean } | null>(null);
  const [running, setRunning] = useState(false);

  const run = async (task: () => Promise<void>) => {
    setBusy(true);
    setRunning(true);
    try {
      await task();
    } catch (error) {
      setMessage({ text: errorMessageFor(error, t) });
    } finally {
      setBusy(false);
      setRunning(false);
    }
  };

  const request = () => {
    setMessage(null);
    if (newEmail === "") {
      setMessage({ text: t("validation.email_required") });
      return;
    }
    if (password === "") {
      setMessage({ text: t("profile.current_password_required") });
      return;
    }
    if (!token) return;
    void run(async () => {
      await client.requestEmailChange(token, newEmail, password);
      setPassword("");
      setView("code");
      showToast(t("profile.verification_code_sent"), "success");
    });
  };

  const confirm = () => {
    setMessage(null);
    if (code.length !== CODE_LENGTH) {
      setMessage({ text: t("validation.code_invalid") });
      return;
    }
    if (!token || !user) return;
    void run(async () => {
      const confirmed = await client.confirmEmailChange(token, code);
      updateUser({ ...user, email: confirmed });
      setMessage({ text: t("profile.email_updated"), ok: true });
      setNewEmail("");
      setCode("");
      setView("request");
    });
  };

  const messageBox = message ? (
    <p
      role={message.ok ? "status" : "alert"}
      className={`text-sm ${message.ok ? "text-green-700 dark:text-green-400" : "text-red-600 dark:text-red-400"}`}
    >
      {message.text}
    </p>
  ) : null;

  return (
    <Card title={t("profile.email_settings")} aria-label={t("profile.email_settings")}>
      {view === "request" ? (
        <div className="flex flex-col gap-3">
          <TextField label={t("profile.current_email")} value={user?.email ?? ""} readOnly disabled />
          <TextField
            label={t("profile.new_email_label")}
            placeholder={t("profile.new_email_placeholder")}
            type="email"
            value={newEmail}
            onChange={(event) => setNewEmail(event.target.value)}
          />
          <TextField
            label={t("profile.current_password")}
            placeholder={t("profile.current_password_placeholder")}
            type="password"
            autoComplete="current-password"
            value={password}
            onChange={(event) => setPassword(event.target.value)}
          />
          {messageBox}
          <div>
            <Button variant="primary" disabled={busy || newEmail === "" || password === ""} onClick={request}>
              {running ? t("common.sending") : t("profile.request_email_change")}
            </Button>
          </div>
        </div>
      ) : (
        <div className="flex flex-col items-center gap-3 text-center">
          <p className="text-sm text-muted">
            {t("profile.email_verification_sent")} <strong className="text-fg">{newEmail}</strong>
          </p>
          <LabelledCodeInput
            label={t("verification.code_label")}
            note={t("verification.code_expires")}
            value={code}
            onChange={(value) => {
              setCode(value);
              setMessage(null);
            }}
            disabled={running}
          />
          {messageBox}
          <div className="flex gap-2">
            <Button
              onClick={() => {
                setView("request");
                setCode("");
                setMessage(null);
              }}
            >
              {t("common.cancel")}
            </Button>
            <Button variant="primary" disabled={running || code.length !== CODE_LENGTH} onClick={confirm}>
              {running ? t("verification.verifying") : t("profile.confirm_email_change")}
            </Button>
          </div>
        </div>
      )}
    </Card>
  );
}
