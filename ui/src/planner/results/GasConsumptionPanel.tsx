import { AlertTriangle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Card } from "../../shell/components/Card";
import type { TankUsage } from "../../engine/types";
import { formatTrimmed, translateTankName, translateGasName } from "../display";
import { clampPercent, percentOf } from "./format";
import { AdequacyMark, TankRoleBadge } from "./StatusBadges";
import { unitSymbol } from "../../i18n";

export interface GasConsumptionPanelProps {
  tanks: readonly TankUsage[];
  totalGasUsed: number;
}

function TankCard({ usage }: { usage: TankUsage }) {
  const { t } = useTranslation();
  const L = unitSymbol("l");
  const usedPct = percentOf(usage.gasUsed, usage.gasAvailable);
  const reservePct = percentOf(usage.reserveGas, usage.gasAvailable);
  const belowReserve = !usage.isAdequate;
  const rows: [string, number][] = [
    [t("planResults.gas.used"), Math.round(usage.gasUsed)],
    [t("planResults.remaining.aboveReserve"), usage.remainingAboveReserve],
    [t("planResults.gas.reserve"), Math.round(usage.reserveGas)],
    [t("planResults.gas.total"), Math.round(usage.gasAvailable)],
  ];
  return (
    <div
      className="rounded-lg border border-line bg-surface-2 p-3"
      data-testid="gas-tank-card"
      data-adequate={usage.isAdequate}
    >
      <div className="flex flex-wrap items-center gap-1.5">
        <AdequacyMark adequate={usage.isAdequate} />
        <TankRoleBadge tankId={usage.tankId} tankName={usage.tankName} />
        <span className="font-semibold text-fg">{translateTankName(usage.tankName, t)}</span>
        <span className="text-sm text-muted">{translateGasName(usage.gasName)}</span>
      </div>
      <div className="relative mt-2 h-2.5 overflow-hidden rounded-full bg-surface-3">
        <div
          className={`h-full rounded-full ${belowReserve ? "bg-red-500" : "bg-blue-500"}`}
          style={{ width: `${clampPercent(usedPct)}%` }}
        />
        {reservePct > 0 ? (
          <div
            className="absolute top-0 h-full w-0.5 bg-amber-500"
            style={{ left: `${clampPercent(100 - reservePct)}%` }}
            title={t("planResults.gas.reserveMarker")}
          />
        ) : null}
      </div>
      <p
        className={`mt-1 text-xs tabular-nums ${belowReserve ? "font-semibold text-red-600 dark:text-red-400" : "text-muted"}`}
        data-testid="gas-percent-left"
      >
        {t("planResults.remaining.percentLeft", { percent: usage.percentRemaining })}
      </p>
      <dl className="mt-2 grid grid-cols-4 gap-1 text-sm tabular-nums">
        {rows.map(([label, value]) => (
          <div key={label} data-testid="gas-figure">
            <dt className="text-xs text-muted">{label}</dt>
            <dd className="font-semibold text-fg">
              {formatTrimmed(value)} <span className="font-normal text-muted">{L}</span>
            </dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

/** Gas used from each open-circuit tank against what it holds and its reserve. */
export function GasConsumptionPanel({ tanks, totalGasUsed }: GasConsumptionPanelProps) {
  const { t } = useTranslation();
  const anyShort = tanks.some((tank) => !tank.isAdequate);
  return (
    <Card
      title={t("planResults.gas.title")}
      actions={
        <span className="text-sm tabular-nums text-muted" data-testid="gas-total-used">
          {t("planResults.gas.totalUsed")}: <span className="font-semibold text-fg">{formatTrimmed(totalGasUsed)}</span>{" "}
          {unitSymbol("l")}
        </span>
      }
      data-testid="gas-consumption"
    >
      <div className="grid gap-2 lg:grid-cols-2">
        {tanks.map((usage) => (
          <TankCard key={usage.tankId} usage={usage} />
        ))}
      </div>
      {anyShort ? (
        <p className="mt-3 flex items-start gap-2 rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-800 dark:text-red-200">
          <AlertTriangle size={16} className="mt-0.5 shrink-0" aria-hidden="true" />
          {t("planResults.gas.reserveWarning")}
        </p>
      ) : null}
    </Card>
  );
}
