import { AlertTriangle, CheckCircle2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Card } from "../../shell/components/Card";
import type { CcrMetrics, TankUsage } from "../../engine/types";
import { formatFixed, formatTrimmed, translateTankName, translateGasName } from "../display";
import { clampPercent } from "./format";
import { unitSymbol } from "../../i18n";

export interface RebreatherConsumptionPanelProps {
  tanks: readonly TankUsage[];
  metrics: CcrMetrics;
  totalRuntime: number;
}

/** Oxygen supply and diluent use of a rebreather plan, with the loop's figures. */
export function RebreatherConsumptionPanel({ tanks, metrics, totalRuntime }: RebreatherConsumptionPanelProps) {
  const { t } = useTranslation();
  const L = unitSymbol("l");
  const figures: [string, string][] = [
    [
      t("planResults.ccr.o2Rate"),
      totalRuntime > 0 ? `${formatFixed(metrics.totalO2Consumed / totalRuntime, 2)} ${unitSymbol("lPerMin")}` : "-",
    ],
    [t("planResults.ccr.eqO2AtDepth"), `${formatFixed(metrics.equivalentO2AtMaxDepth, 1)}%`],
    [t("planResults.ccr.diluent"), metrics.diluentName],
    [t("planResults.ccr.setpoints"), `${formatTrimmed(metrics.lowSetpoint)} → ${formatTrimmed(metrics.highSetpoint)}`],
  ];
  return (
    <Card title={t("planResults.ccr.title")} data-testid="ccr-consumption">
      <p className="-mt-2 mb-3 text-sm text-muted">{t("planResults.ccr.subtitle")}</p>
      <div className="grid gap-2 lg:grid-cols-2">
        {tanks.map((usage) => {
          const tone = !usage.isAdequate
            ? { bar: "bg-red-500", text: "text-red-600 dark:text-red-400" }
            : usage.percentUsed > 80
              ? { bar: "bg-amber-500", text: "text-amber-600 dark:text-amber-400" }
              : { bar: "bg-green-500", text: "text-green-700 dark:text-green-400" };
          return (
            <div key={usage.tankId} className="rounded-lg border border-line bg-surface-2 p-3" data-testid="ccr-tank">
              <div className="flex items-center justify-between gap-2">
                <span className="font-semibold text-fg">
                  {translateTankName(usage.tankName, t, true)}{" "}
                  <span className="font-normal text-muted">({translateGasName(usage.gasName)})</span>
                </span>
                <span className={`inline-flex items-center gap-1 text-sm font-semibold tabular-nums ${tone.text}`}>
                  {usage.isAdequate ? (
                    <CheckCircle2 size={14} aria-label={t("planResults.gas.ok")} role="img" />
                  ) : (
                    <AlertTriangle size={14} aria-label={t("planResults.gas.notAdequate")} role="img" />
                  )}
                  {formatTrimmed(usage.percentUsed)}%
                </span>
              </div>
              <div className="mt-2 h-2.5 overflow-hidden rounded-full bg-surface-3">
                <div
                  className={`h-full rounded-full ${tone.bar}`}
                  style={{ width: `${clampPercent(usage.percentUsed)}%` }}
                />
              </div>
              <div className="mt-1 flex justify-between text-xs tabular-nums text-muted">
                <span>
                  {t("planResults.ccr.used")}: {formatTrimmed(usage.gasUsed)}
                  {L}
                </span>
                <span>
                  {t("planResults.ccr.remaining")}: {Math.round(usage.remaining)}
                  {L}
                </span>
              </div>
            </div>
          );
        })}
      </div>
      <dl className="mt-3 grid grid-cols-2 gap-2 text-sm tabular-nums md:grid-cols-4">
        {figures.map(([label, value]) => (
          <div key={label} className="rounded-md border border-line bg-surface-2 px-3 py-1.5">
            <dt className="text-xs text-muted">{label}</dt>
            <dd className="font-semibold text-fg">{value}</dd>
          </div>
        ))}
      </dl>
    </Card>
  );
}
