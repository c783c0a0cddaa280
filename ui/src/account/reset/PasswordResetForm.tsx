/** Forgotten password: ask for a reset code by e-mail, then set a new password with it. */
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { TextField } from "../../shell/components";
import { showToast } from "../../shell/toast";
import { accountServiceClient, type AccountServiceClient } from "../client/AccountServiceClient";
import { codeProblem } from "../controls/CodeVerificationPanel";
import { EmailField } from "../controls/EmailField";
import { FormHeading } from "../controls/FormHeading";
import { FormMessage } from "../controls/FormMessage";
import { ResendCodeButton } from "../controls/ResendCodeButton";
import { SubmitButton } from "../controls/SubmitButton";
import { useFormAction } from "../controls/useFormAction";
import { LabelledCodeInput } from "../controls/LabelledCodeInput";
import { checkNewPassword } from "../signup/signUpRules";

export const RESET_SUCCESS_DELAY_MS = 1500;

export interface PasswordResetFormProps {
  /** Runs 1.5 s after a successful reset. */
  onDone?: () => void;
  /** "Back to Login"; the host usually opens the sign-in dialog. */
  onBack?: () => void;
  client?: AccountServiceClient;
}

/** The first problem of the reset view's fields, as a message key. */
export function resetProblem(code: string, password: string, confirmation: string): string | null {
  return codeProblem(code) ?? checkNewPassword(password, confirmation)?.key ?? null;
}

export function PasswordResetForm({ onDone, onBack, client = accountServiceClient }: PasswordResetFormProps) {
  const { t } = useTranslation();
  const [view, setView] = useState<"email" | "reset">("email");
  const [email, setEmail] = useState("");
  const [code, setCode] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const { busy, message, setMessage, run, clearing: typed } = useFormAction();
  const doneTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;

  useEffect(
    () => () => {
      if (doneTimer.current) clearTimeout(doneTimer.current);
    },
    [],
  );

  const requestCode = async (event: FormEvent) => {
    event.preventDefault();
    setMessage(null);
    if (email === "") return setMessage(t("validation.email_required"));
    await run(async () => {
      await client.requestPasswordReset(email);
      setView("reset");
      showToast(t("forgot_password.code_sent"), "success");
    });
  };

  const reset = async (event: FormEvent) => {
    event.preventDefault();
    const problem = resetProblem(code, password, confirmation);
    if (problem) return setMessage(t(problem));
    await run(async () => {
      await client.resetPassword(email, code, password);
      showToast(t("reset_password.success"), "success");
      doneTimer.current = setTimeout(() => onDoneRef.current?.(), RESET_SUCCESS_DELAY_MS);
    });
  };

  const resend = async () => {
    await client.requestPasswordReset(email);
    showToast(t("forgot_password.code_resent"), "success");
  };

  if (view === "email") {
    return (
      <form className="flex flex-col gap-4" onSubmit={requestCode}>
        <FormHeading title={t("forgot_password.title")} text={t("forgot_password.subtitle")} />
        <EmailField
          label={t("forgot_password.email_label")}
          placeholder={t("forgot_password.email_placeholder")}
          value={email}
          onChange={(event) => typed(setEmail)(event.target.value)}
          disabled={busy}
          autoFocus
        />
        <FormMessage text={message} />
        <SubmitButton
          busy={busy}
          label={t("forgot_password.send_reset_code")}
          busyLabel={t("forgot_password.sending")}
        />
        {onBack ? (
          <button
            type="button"
            onClick={onBack}
            className="focus-ring self-center rounded text-sm text-[var(--vz-accent-text)] hover:underline"
          >
            {t("forgot_password.back_to_login")}
          </button>
        ) : null}
      </form>
    );
  }

  return (
    <form className="flex flex-col gap-4" onSubmit={reset}>
      <div className="text-center">
        <h2 className="text-xl font-semibold text-fg">{t("reset_password.title")}</h2>
        <p className="mt-1 text-sm text-muted">
          {t("reset_password.code_sent_to")} <strong className="text-fg">{email}</strong>
        </p>
        <p className="text-sm text-muted">{t("reset_password.enter_code_and_password")}</p>
      </div>
      <LabelledCodeInput
        label={t("reset_password.code_label")}
        note={t("reset_password.code_expires")}
        value={code}
        onChange={typed(setCode)}
        disabled={busy}
      />
      <TextField
        label={t("reset_password.new_password_label")}
        type="password"
        autoComplete="new-password"
        placeholder={t("reset_password.new_password_placeholder")}
        value={password}
        onChange={(event) => typed(setPassword)(event.target.value)}
        disabled={busy}
      />
      <TextField
        label={t("reset_password.confirm_password_label")}
        type="password"
        autoComplete="new-password"
        placeholder={t("reset_password.confirm_password_placeholder")}
        value={confirmation}
        onChange={(event) => typed(setConfirmation)(event.target.value)}
        disabled={busy}
      />
      <FormMessage text={message} />
      <SubmitButton busy={busy} label={t("reset_password.reset_password")} busyLabel={t("reset_password.resetting")} />
      <div className="flex items-center justify-between">
        <ResendCodeButton onResend={resend} disabled={busy} />
        <button
          type="button"
          onClick={() => {
            setView("email");
            setMessage(null);
          }}
          className="focus-ring rounded text-sm text-[var(--vz-accent-text)] hover:underline"
        >
          {t("reset_password.change_email")}
        </button>
      </div>
    </form>
  );
}
