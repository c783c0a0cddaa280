/** Sign-in form with its e-mail verification view (for accounts whose address is not verified yet). */
import { useState, type FormEvent } from "react";
import { ArrowLeft } from "lucide-react";
import { useTranslation } from "react-i18next";
import { showToast } from "../../shell/toast";
import { accountServiceClient, ServiceError, type AccountServiceClient } from "../client/AccountServiceClient";
import { CodeVerificationPanel, codeProblem } from "../controls/CodeVerificationPanel";
import { resendVerificationCode, verifyAndSignIn } from "../controls/emailVerification";
import { EmailField } from "../controls/EmailField";
import { FormHeading } from "../controls/FormHeading";
import { FormMessage } from "../controls/FormMessage";
import { FormSwitchLink } from "../controls/FormSwitchLink";
import { PasswordField } from "../controls/PasswordField";
import { SubmitButton } from "../controls/SubmitButton";
import { useFormAction } from "../controls/useFormAction";
import { useAuth } from "../session/AuthSession";

export interface SignInFormProps {
  onSuccess?: () => void;
  onSwitchToSignUp?: () => void;
  onForgotPassword?: () => void;
  client?: AccountServiceClient;
}

export function SignInForm({
  onSuccess,
  onSwitchToSignUp,
  onForgotPassword,
  client = accountServiceClient,
}: SignInFormProps) {
  const { t } = useTranslation();
  const { login, loginWithToken } = useAuth();
  const [view, setView] = useState<"form" | "verify">("form");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const { busy, message, setMessage, run, clearing } = useFormAction();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setMessage(null);
    if (email === "") return setMessage(t("validation.email_required"));
    if (password === "") return setMessage(t("validation.password_required"));
    await run(async () => {
      try {
        // "Keep me signed in" is not offered in the desktop window: sessions are always kept.
        await login(email, password, true);
        onSuccess?.();
      } catch (error) {
        if (!(error instanceof ServiceError && error.code === "email_not_verified")) throw error;
        // An unverified account gets a fresh code and the verification view.
        await resendVerificationCode(client, email, t);
        setCode("");
        setView("verify");
      }
    });
  };

  const verify = async () => {
    const problem = codeProblem(code);
    if (problem) return setMessage(t(problem));
    await run(async () => {
      await verifyAndSignIn(client, loginWithToken, email, code);
      showToast(t("verification.success"), "success");
      onSuccess?.();
    });
  };

  const resend = async () => {
    setMessage(null);
    await resendVerificationCode(client, email, t);
  };

  if (view === "verify") {
    return (
      <div className="flex flex-col gap-3">
        <CodeVerificationPanel
          email={email}
          code={code}
          onCodeChange={clearing(setCode)}
          onVerify={verify}
          onResend={resend}
          busy={busy}
          message={message}
        />
        <button
          type="button"
          className="focus-ring inline-flex items-center gap-1 self-center rounded text-sm text-muted hover:text-fg"
          onClick={() => {
            setView("form");
            setCode("");
            setMessage(null);
          }}
        >
          <ArrowLeft size={16} aria-hidden="true" />
          {t("common.back")}
        </button>
      </div>
    );
  }

  return (
    <form className="flex flex-col gap-4" onSubmit={submit}>
      <FormHeading title={t("signin.title")} text={t("signin.subtitle")} />
      <EmailField
        label={t("signin.email_label")}
        name="email"
        placeholder={t("signin.email_placeholder")}
        value={email}
        onChange={(event) => setEmail(event.target.value)}
        disabled={busy}
        autoFocus
      />
      <PasswordField
        label={t("signin.password_label")}
        name="password"
        autoComplete="current-password"
        placeholder={t("signin.password_placeholder")}
        value={password}
        onChange={(event) => setPassword(event.target.value)}
        disabled={busy}
      />
      {onForgotPassword ? (
        <button
          type="button"
          onClick={onForgotPassword}
          className="focus-ring self-end rounded text-sm text-[var(--vz-accent-text)] hover:underline"
        >
          {t("signin.forgot_password")}
        </button>
      ) : null}
      <FormMessage text={message} />
      <SubmitButton busy={busy} label={t("signin.sign_in")} busyLabel={t("signin.signing_in")} />
      {onSwitchToSignUp ? (
        <FormSwitchLink
          question={t("signin.no_account")}
          action={t("signin.create_account")}
          onClick={onSwitchToSignUp}
        />
      ) : null}
    </form>
  );
}
