import { useTranslation } from "react-i18next";
import { ComingSoon } from "../shell/components/ComingSoon";
import { Logo } from "../shell/Logo";

/** Read-only view of a shared plan, open to anyone; a placeholder in this version. */
export function SharedPlanPlaceholder({ token }: { token: string }) {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-full flex-col items-center gap-8 bg-bg px-6 py-10" data-token={token}>
      <Logo height={36} />
      <ComingSoon title={t("shell.sharedPlan.title")} />
    </div>
  );
}
