import { useState } from "react";
import { useTranslation } from "react-i18next";
import { SignInForm } from "../../account/signin/SignInForm";
import { SignUpWizard } from "../../account/signup/SignUpWizard";
import { PasswordResetForm } from "../../account/reset/PasswordResetForm";
import { Button } from "../../shell/components";
import { LanguageSwitcher } from "../LanguageSwitcher";
import { Logo } from "../../shell/Logo";
import { ModalDialog } from "../../shell/ModalDialog";
import { ThemeToggle } from "../../shell/ThemeToggle";
import { SafetyNotice } from "./SafetyNotice";
import { STORE_KEYS, readStore, writeStore } from "../../shell/localStore";

type WelcomeDialog = "none" | "signIn" | "signUp" | "reset";

/**
 * The signed-out start screen: the safety notice until it has been accepted once, then the
 * sign-in, sign-up and password-reset entries. The router leaves this screen when a session appears.
 */
export function WelcomeScreen() {
  const { t } = useTranslation();
  const [accepted, setAccepted] = useState(() => readStore(STORE_KEYS.disclaimerAccepted) === "true");
  const [dialog, setDialog] = useState<WelcomeDialog>("none");
  const close = () => setDialog("none");

  const accept = () => {
    writeStore(STORE_KEYS.disclaimerAccepted, "true");
    setAccepted(true);
  };

  return (
    <div className="flex min-h-full flex-col items-center bg-bg px-6 py-8">
      <div className="flex w-full flex-1 flex-col items-center justify-center gap-8">
        <Logo height={48} />
        {accepted ? (
          <div className="flex w-full max-w-sm flex-col items-center gap-4 text-center">
            <p className="text-lg text-muted">{t("native.welcome.tagline")}</p>
            <Button variant="primary" className="w-full" onClick={() => setDialog("signIn")}>
              {t("common.login")}
            </Button>
            <Button variant="secondary" className="w-full" onClick={() => setDialog("signUp")}>
              {t("common.signup")}
            </Button>
            <button
              type="button"
              onClick={() => setDialog("reset")}
              className="rounded text-sm text-[var(--vz-accent-text)] hover:underline focus-ring"
            >
              {t("signin.forgot_password")}
            </button>
          </div>
        ) : (
          <SafetyNotice onAccept={accept} />
        )}
      </div>
      <div className="mt-8 flex items-center gap-2">
        <LanguageSwitcher />
        <ThemeToggle />
      </div>

      <ModalDialog open={dialog === "signIn"} onClose={close}>
        <SignInForm
          onSuccess={close}
          onSwitchToSignUp={() => setDialog("signUp")}
          onForgotPassword={() => setDialog("reset")}
        />
      </ModalDialog>
      <ModalDialog open={dialog === "signUp"} onClose={close} size="large">
        <SignUpWizard onSuccess={close} onCancel={close} onSwitchToSignIn={() => setDialog("signIn")} />
      </ModalDialog>
      <ModalDialog open={dialog === "reset"} onClose={close}>
        <PasswordResetForm onDone={() => setDialog("signIn")} onBack={() => setDialog("signIn")} />
      </ModalDialog>
    </div>
  );
}
