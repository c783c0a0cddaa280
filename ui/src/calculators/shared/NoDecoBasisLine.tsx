import { useTranslation } from "react-i18next";
import { metersToFeet, type NoDecoBasis } from "../../engine/engine";
import { orNoResult } from "./engineCall";
import type { DepthUnit } from "./units";

const MODELS = new Set(["closedForm", "tissueModel"]);
const DESCENTS = new Set(["notCounted", "loadedBefore", "includedInTime"]);

/** What the engine says a no-decompression figure assumes, in one line under the figure. */
export function NoDecoBasisLine({
  basis,
  depthUnit,
  testId,
}: {
  basis: NoDecoBasis | undefined;
  depthUnit: DepthUnit;
  testId: string;
}) {
  const { t } = useTranslation();
  if (!basis) return null;
  const speed =
    basis.descentSpeed === undefined
      ? null
      : depthUnit === "feet"
        ? `${Math.round(orNoResult(() => metersToFeet(basis.descentSpeed!)) ?? 0)} ft/min`
        : `${basis.descentSpeed} m/min`;
  const parts = [t("ndlBasis.gf", { gf: basis.gradientFactor })];
  if (MODELS.has(basis.model)) parts.push(t(`ndlBasis.model.${basis.model}`));
  if (DESCENTS.has(basis.descent))
    parts.push(
      basis.descent === "loadedBefore" && speed
        ? t("ndlBasis.descent.loadedBeforeAt", { speed })
        : t(`ndlBasis.descent.${basis.descent}`),
    );
  parts.push(t(basis.waterVapour ? "ndlBasis.vapour.counted" : "ndlBasis.vapour.leftOut"));
  return (
    <p className="text-xs text-muted" data-testid={testId}>
      {t("ndlBasis.title")}: {parts.join(" · ")}
    </p>
  );
}
