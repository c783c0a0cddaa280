/**
 * The "check your e-mail" view shared by sign-in and sign-up: the address, the six-digit code field,
 * the verify button and the resend control. The owner runs the service calls.
 */
import { MailCheck } from "lucide-react";
import { useTranslation } from "react-i18next";
import { FormMessage } from "./FormMessage";
import { ResendCodeButton } from "./ResendCodeButton";
import { SubmitButton } from "./SubmitButton";
import { LabelledCodeInput } from "./LabelledCodeInput";
import { CODE_LENGTH } from "./VerificationCodeInput";

export interface CodeVerificationPanelProps {
  email: string;
  code: string;
  onCodeChange(code: string): void;
  onVerify(): void;
  onResend(): Promise<void>;
  busy: boolean;
  message: string | null;
}

/** The message key for a code that cannot be sent yet, or null when it may be sent. */
export function codeProblem(code: string): string | null {
  if (code === "") return "validation.code_required";
  if (code.length !== CODE_LENGTH) return "validation.code_invalid";
  return null;
}

export function CodeVerificationPanel({
  email,
  code,
  onCodeChange,
  onVerify,
  onResend,
  busy,
  message,
}: CodeVerificationPanelProps) {
  const { t } = useTranslation();
  return (
    <form
      className="flex flex-col gap-4"
      onSubmit={(event) => {
        event.preventDefault();
        onVerify();
      }}
    >
      <div className="flex flex-col items-center gap-2 text-center">
        <MailCheck size={36} className="text-[var(--vz-accent-text)]" aria-hidden="true" />
        <h2 className="text-xl font-semibold text-fg">{t("verification.check_email")}</h2>
        <p className="text-sm text-muted">
          {t("verification.code_sent_to")} <strong className="text-fg">{email}</strong>
        </p>
        <p className="text-sm text-muted">{t("verification.enter_code_below")}</p>
      </div>
      <LabelledCodeInput
        label={t("verification.code_label")}
        note={t("verification.code_expires")}
        value={code}
        onChange={onCodeChange}
        disabled={busy}
      />
      <FormMessage text={message} />
      <SubmitButton
        busy={busy}
        blocked={!/^\d{6}$/.test(code)}
        label={t("verification.verify_email")}
        busyLabel={t("verification.verifying")}
      />
      <div className="flex justify-center">
        <ResendCodeButton onResend={onResend} disabled={busy} />
      </div>
    </form>
  );
}
