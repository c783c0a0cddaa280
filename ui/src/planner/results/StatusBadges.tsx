import { AlertTriangle, CheckCircle2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../shell/components/Badge";
import { isBottomTankRow } from "../display";

/** "OK" for an adequate tank, otherwise a warning mark (with its meaning for screen readers). */
export function AdequacyMark({ adequate }: { adequate: boolean }) {
  const { t } = useTranslation();
  return adequate ? (
    <Badge kind="success" icon={<CheckCircle2 size={12} aria-hidden="true" />}>
      {t("planResults.gas.ok")}
    </Badge>
  ) : (
    // Positioned, so the screen-reader text stays inside the mark instead of stretching the page.
    <span className="relative inline-flex">
      <Badge kind="danger" icon={<AlertTriangle size={12} aria-hidden="true" />}>
        <span className="sr-only">{t("planResults.gas.notAdequate")}</span>
      </Badge>
    </span>
  );
}

/** "Bottom" or "Deco", by the tank row's id and name. */
export function TankRoleBadge({ tankId, tankName }: { tankId: string; tankName: string }) {
  const { t } = useTranslation();
  return isBottomTankRow(tankId, tankName) ? (
    <Badge kind="info">{t("planResults.gas.bottom")}</Badge>
  ) : (
    <Badge kind="warning">{t("planResults.gas.deco")}</Badge>
  );
}

/** Status word with icon, coloured by state: green adequate, amber marginal, red insufficient. */
export function StateBadge({ state, label }: { state: "adequate" | "marginal" | "insufficient"; label: string }) {
  const kind = state === "adequate" ? "success" : state === "marginal" ? "warning" : "danger";
  const Icon = state === "adequate" ? CheckCircle2 : AlertTriangle;
  return (
    <span data-testid="analysis-state" data-state={state}>
      <Badge kind={kind} icon={<Icon size={12} aria-hidden="true" />}>
        {label}
      </Badge>
    </span>
  );
}
