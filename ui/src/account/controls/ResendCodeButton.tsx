/** Text button that asks for a new code, then waits out a cool-down before it can be used again. */
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";

export interface ResendCodeButtonProps {
  /** Sends a new code; a rejected promise means the resend failed. */
  onResend(): Promise<void>;
  disabled?: boolean;
  cooldownSeconds?: number;
  initialCountdown?: number;
}

export function ResendCodeButton({
  onResend,
  disabled = false,
  cooldownSeconds = 60,
  initialCountdown = 60,
}: ResendCodeButtonProps) {
  const { t } = useTranslation();
  const [countdown, setCountdown] = useState(initialCountdown);
  const [sending, setSending] = useState(false);

  const counting = countdown > 0;
  useEffect(() => {
    if (!counting) return;
    const timer = setInterval(() => setCountdown((left) => Math.max(0, left - 1)), 1000);
    return () => clearInterval(timer);
  }, [counting]);

  const press = async () => {
    if (countdown > 0 || sending || disabled) return;
    setSending(true);
    try {
      await onResend();
      setCountdown(cooldownSeconds);
    } catch {
      // A failed resend shows nothing; the control is available again at once.
    } finally {
      setSending(false);
    }
  };

  const label = sending
    ? t("verification.sending")
    : countdown > 0
      ? `${t("verification.resend_code")} (${countdown}s)`
      : t("verification.resend_code");

  return (
    <button
      type="button"
      onClick={press}
      disabled={disabled || sending || countdown > 0}
      className="focus-ring rounded text-sm font-medium tabular-nums text-[var(--vz-accent-text)] hover:underline disabled:cursor-not-allowed disabled:text-muted disabled:no-underline"
    >
      {label}
    </button>
  );
}
