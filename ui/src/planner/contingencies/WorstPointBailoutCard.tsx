import { LifeBuoy } from "lucide-react";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { calculateWorstPointBailout } from "../../engine/engine";
import type { BailoutResult, DivePlanInput, WorstPointBailout } from "../../engine/types";
import { Card } from "../../shell/components/Card";
import { formatDepth, formatTrimmed, translateTankName, type DepthUnit, translateGasName } from "../display";
import { AdequacyMark } from "../results/StatusBadges";

function compute(input: DivePlanInput): WorstPointBailout | null {
  try {
    return calculateWorstPointBailout(input);
  } catch (error) {
    console.error("Failed to calculate worst-point bailout:", error);
    return null;
  }
}

function Figures({ bailout, liters }: { bailout: BailoutResult; liters: number }) {
  const { t } = useTranslation();
  return (
    <dl className="grid grid-cols-2 gap-2 text-sm">
      <div>
        <dt className="text-muted">{t("contingencies.worstPoint.timeToSurface")}</dt>
        <dd className="font-semibold tabular-nums text-fg" data-testid="worst-point-runtime">
          {t("contingencies.minutes", { value: bailout.totalBailoutRuntime })}
        </dd>
      </div>
      <div>
        <dt className="text-muted">{t("contingencies.worstPoint.gasNeeded")}</dt>
        <dd className="font-semibold tabular-nums text-fg">{liters} L</dd>
      </div>
    </dl>
  );
}

/**
 * The rebreather's bailout from the point of the dive where it is longest, beside the bailout from
 * the end of the bottom time the results already show. Only for a rebreather plan with bailout tanks.
 */
export function WorstPointBailoutCard({ input, depthUnit }: { input: DivePlanInput; depthUnit: DepthUnit }) {
  const { t } = useTranslation();
  const wanted =
    input.circuitType === "closed" &&
    input.bailoutConfig?.enabled === true &&
    (input.bailoutConfig?.bailoutTanks.length ?? 0) > 0;
  const worst = useMemo(() => (wanted ? compute(input) : null), [wanted, input]);
  if (!wanted) return null;
  const point = worst?.isAvailable ? worst.point : undefined;
  const bailout = worst?.isAvailable ? worst.bailout : undefined;
  return (
    <Card data-testid="worst-point-bailout">
      <h2 className="mb-2 flex items-center gap-2 text-base font-semibold text-fg">
        <LifeBuoy size={16} className="text-[var(--vz-accent-text)]" aria-hidden="true" />
        {t("contingencies.worstPoint.title")}
        {bailout ? <AdequacyMark adequate={bailout.isAdequate} /> : null}
      </h2>
      {point && bailout ? (
        <div className="space-y-3">
          <p className="text-sm text-fg" data-testid="worst-point-where">
            {t("contingencies.worstPoint.point", {
              depth: formatDepth(point.depth, depthUnit),
              time: formatTrimmed(point.runTime, 1),
              level: point.levelIndex + 1,
              minute: formatTrimmed(point.levelMinutes, 1),
            })}
          </p>
          <Figures bailout={bailout} liters={worst?.totalLitersNeeded ?? 0} />
          <ul className="space-y-1 text-sm">
            {bailout.gasRequirements.map((req) => (
              <li key={req.tankId} className="flex flex-wrap items-center gap-1.5">
                <AdequacyMark adequate={req.isAdequate} />
                <span className="text-fg">{translateTankName(req.tankName, t, true)}</span>
                <span className="text-muted">({translateGasName(req.gasName)})</span>
                <span className="tabular-nums text-fg">
                  {t("contingencies.gasFigure", { used: req.litersNeeded, available: Math.round(req.litersAvailable) })}
                </span>
              </li>
            ))}
          </ul>
          <p className="text-xs text-muted">
            {t("contingencies.worstPoint.pointsChecked", { count: worst?.pointsEvaluated ?? 0 })}
          </p>
        </div>
      ) : (
        <p className="text-sm text-muted">{t("contingencies.worstPoint.unavailable")}</p>
      )}
    </Card>
  );
}
