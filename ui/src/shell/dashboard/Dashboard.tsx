import { useTranslation } from "react-i18next";
import { ComingSoon } from "../ComingSoon";

/** The dashboard grid: saved dive plans first, then saved tanks; one column when narrow. */
export function Dashboard() {
  const { t } = useTranslation();
  return (
    <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
      <ComingSoon title={t("shell.dashboard.plansTitle")} />
      <ComingSoon title={t("shell.dashboard.tanksTitle")} />
    </div>
  );
}
