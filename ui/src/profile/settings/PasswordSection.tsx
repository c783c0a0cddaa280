import { useEffect, useRef, useState } from "react";
import { AlertTriangle, Info } from "lucide-react";
import { useTranslation } from "react-i18next";
import { errorMessageFor } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { Button, Card, TextField } from "../../shell/components";
import { showToast } from "../../shell/toast";
import type { SettingsSectionProps } from "./AccountSettings";
import { passwordChangeProblem, SIGN_OUT_AFTER_PASSWORD_CHANGE_MS } from "./settingsRules";

export function PasswordSection({ client, busy, setBusy }: SettingsSectionProps) {
  const { t } = useTranslation();
  const { token, logout } = useAuth();
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const signOutTimer = useRef<number | null>(null);

  // A pending sign-out still happens when the screen goes away first.
  useEffect(
    () => () => {
      if (signOutTimer.current !== null) {
        window.clearTimeout(signOutTimer.current);
        void logout();
      }
    },
    [logout],
  );

  const change = async () => {
    setMessage(null);
    const problem = passwordChangeProblem({ current, next, confirmation });
    if (problem) {
      setMessage(t(problem));
      return;
    }
    if (!token) return;
    setBusy(true);
    setRunning(true);
    try {
      await client.changePassword(token, current, next);
      showToast(t("profile.password_updated"), "success");
      signOutTimer.current = window.setTimeout(() => {
        signOutTimer.current = null;
        void logout();
      }, SIGN_OUT_AFTER_PASSWORD_CHANGE_MS);
    } catch (error) {
      setMessage(errorMessageFor(error, t));
    } finally {
      setBusy(false);
      setRunning(false);
    }
  };

  const field = (label: string, placeholder: string, value: string, set: (v: string) => void, auto: string) => (
    <TextField
      label={t(label)}
      placeholder={t(placeholder)}
      type="password"
      autoComplete={auto}
      value={value}
      onChange={(event) => set(event.target.value)}
    />
  );

  return (
    <Card title={t("profile.change_password")} aria-label={t("profile.change_password")}>
      <div className="flex flex-col gap-3">
        {field(
          "profile.current_password",
          "profile.current_password_placeholder",
          current,
          setCurrent,
          "current-password",
        )}
        {field("profile.new_password", "profile.new_password_placeholder", next, setNext, "new-password")}
        {field(
          "profile.confirm_new_password",
          "profile.confirm_new_password_placeholder",
          confirmation,
          setConfirmation,
          "new-password",
        )}
        <div className="flex gap-2 rounded-md border border-blue-500/40 bg-blue-500/10 p-3 text-sm text-fg">
          <Info size={16} className="mt-0.5 shrink-0 text-blue-500" aria-hidden="true" />
          <div>
            <p className="font-medium">{t("profile.password_requirements")}</p>
            <ul className="list-disc pl-5 text-muted">
              <li>{t("profile.password_req_length")}</li>
            </ul>
          </div>
        </div>
        <div className="flex gap-2 rounded-md border border-amber-500/40 bg-amber-500/10 p-3 text-sm text-fg">
          <AlertTriangle size={16} className="mt-0.5 shrink-0 text-amber-500" aria-hidden="true" />
          <p>{t("profile.password_change_warning")}</p>
        </div>
        {message ? (
          <p role="alert" className="text-sm text-red-600 dark:text-red-400">
            {message}
          </p>
        ) : null}
        <div>
          <Button
            variant="primary"
            disabled={busy || current === "" || next === "" || confirmation === ""}
            onClick={() => void change()}
          >
            {running ? t("common.updating") : t("profile.update_password")}
          </Button>
        </div>
      </div>
    </Card>
  );
}
