import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessageFor } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { Button, Card } from "../../shell/components";
import { showToast } from "../../shell/toast";

/** Sign out everywhere: the service ends every session of the account, then this one ends here. */
export function SessionsSection() {
  const { t } = useTranslation();
  const { token, logoutEverywhere } = useAuth();
  const [running, setRunning] = useState(false);

  const signOutEverywhere = async () => {
    if (!token) return;
    setRunning(true);
    try {
      await logoutEverywhere();
      showToast(t("profile.signed_out_everywhere"), "success");
    } catch (error) {
      showToast(t("profile.sign_out_everywhere_failed"), "error", { description: errorMessageFor(error, t) });
    } finally {
      setRunning(false);
    }
  };

  return (
    <Card title={t("profile.sessions_title")} aria-label={t("profile.sessions_title")}>
      <p className="mb-3 text-sm text-muted">{t("profile.sessions_desc")}</p>
      <Button disabled={running} onClick={() => void signOutEverywhere()}>
        {running ? t("profile.signing_out_everywhere") : t("profile.sign_out_everywhere")}
      </Button>
    </Card>
  );
}
