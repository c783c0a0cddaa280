import { useState } from "react";
import { AlertTriangle, ChevronDown, ChevronUp } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components/Button";
import { Card } from "../../shell/components/Card";
import { Select } from "../../shell/components/Select";
import type { EmergencyAnalysis, Tank } from "../../engine/types";
import { formatTrimmed, translateTankName, translateGasName } from "../display";
import { clampPercent } from "./format";
import { bottomFillPressure, emergencyBar, emergencyTankRows } from "./emergency";
import { AdequacyMark, StateBadge, TankRoleBadge } from "./StatusBadges";
import { unitSymbol } from "../../i18n";

export interface EmergencyPanelProps {
  analysis: EmergencyAnalysis;
  /** The plan's open-circuit tanks. */
  tanks: readonly Tank[];
  stressFactor: number;
  onStressFactorChange: (factor: number) => void;
}

export const STRESS_FACTORS = [
  { value: 2, key: "planResults.emergency.stressModerate" },
  { value: 2.5, key: "planResults.emergency.stressHigh" },
  { value: 3, key: "planResults.emergency.stressExtreme" },
] as const;

/** The buddy out-of-gas scenario: gas for two divers from the deepest point to the surface. */
export function EmergencyPanel({ analysis, tanks, stressFactor, onStressFactorChange }: EmergencyPanelProps) {
  const { t } = useTranslation();
  const [details, setDetails] = useState(false);
  const state = analysis.status;
  const L = unitSymbol("l");
  const min = unitSymbol("min");
  const bar = unitSymbol("bar");
  const rows = emergencyTankRows(analysis.tankStatus, tanks);

  const figures: { key: string; label: string; value: string; unit: string; note?: string }[] = [
    {
      key: "total",
      label: t("planResults.emergency.totalNeeded"),
      value: formatTrimmed(analysis.totalGasNeeded),
      unit: L,
    },
    {
      key: "shared-ascent",
      label: t("planResults.emergencyFigures.sharedAscentTime"),
      value: formatTrimmed(analysis.emergencyAscentTime),
      unit: min,
      note: t("planResults.emergencyFigures.sharedAscentNote"),
    },
    {
      key: "ascent",
      label: t("planResults.emergencyFigures.ascentTime"),
      value: formatTrimmed(analysis.ascentTime),
      unit: min,
      note: t("planResults.emergencyFigures.ascentNote"),
    },
  ];
  if (analysis.turnPressure !== undefined && analysis.turnPressure !== null) {
    figures.push(
      analysis.turnPressureReachable
        ? {
            key: "turn-pressure",
            label: t("planResults.emergency.turnPressure"),
            value: formatTrimmed(analysis.turnPressure),
            unit: bar,
          }
        : {
            key: "turn-pressure",
            label: t("planResults.emergency.turnPressure"),
            value: t("planResults.emergencyFigures.notReachable"),
            unit: "",
            note: t("planResults.emergencyFigures.notReachableWhy", {
              pressure: formatTrimmed(analysis.turnPressure),
              fill: formatTrimmed(bottomFillPressure(tanks)),
            }),
          },
    );
  }

  return (
    <Card
      title={t("planResults.emergency.title")}
      actions={<StateBadge state={state} label={t(`planResults.emergency.${state}`)} />}
      data-testid="emergency-panel"
    >
      <p className="-mt-2 mb-3 text-sm text-muted">{t("planResults.emergency.subtitle")}</p>
      <div className="@container flex flex-wrap items-end gap-3">
        <dl className="grid w-full grid-cols-2 gap-2 text-sm tabular-nums @2xl:w-auto @2xl:flex-1 @2xl:grid-cols-3">
          {figures.map(({ key, label, value, unit, note }) => (
            <div
              key={key}
              className="rounded-md border border-line bg-surface-2 px-3 py-1.5"
              data-testid="emergency-figure"
              data-figure={key}
            >
              <dt className="text-xs text-muted">{label}</dt>
              <dd className="text-base font-semibold text-fg">
                {value} {unit ? <span className="text-sm font-normal text-muted">{unit}</span> : null}
              </dd>
              {note ? <dd className="text-xs text-muted">{note}</dd> : null}
            </div>
          ))}
        </dl>
        <Select
          label={t("planResults.emergency.stressFactor")}
          value={String(stressFactor)}
          onChange={(e) => onStressFactorChange(Number(e.target.value))}
          options={STRESS_FACTORS.map((f) => ({ value: String(f.value), label: t(f.key) }))}
          data-testid="stress-factor"
        />
      </div>

      <div className="mt-3 grid gap-2 lg:grid-cols-2">
        {rows.map((status) => {
          const parts = emergencyBar(status);
          return (
            <div
              key={status.tankId}
              className="rounded-lg border border-line bg-surface-2 p-3"
              data-testid="emergency-tank"
            >
              <div className="flex flex-wrap items-center gap-1.5">
                <AdequacyMark adequate={status.status === "adequate"} />
                <TankRoleBadge tankId={status.tankId} tankName={status.tankName} />
                <span className="font-semibold text-fg">{translateTankName(status.tankName, t)}</span>
                <span className="text-sm text-muted">{translateGasName(status.gasName)}</span>
              </div>
              <div className="relative mt-2 h-2.5 overflow-hidden rounded-full bg-surface-3">
                <div
                  className="absolute top-0 h-full bg-blue-500"
                  style={{ left: 0, width: `${clampPercent(parts.normal)}%` }}
                />
                <div
                  className="absolute top-0 h-full bg-orange-500"
                  style={{ left: `${clampPercent(parts.emergencyStart)}%`, width: `${clampPercent(parts.emergency)}%` }}
                />
                <div
                  className="absolute top-0 h-full bg-green-500"
                  style={{
                    left: `${clampPercent(parts.remainingStart)}%`,
                    width: `${clampPercent(Math.min(parts.remaining, 100 - parts.remainingStart))}%`,
                  }}
                />
              </div>
              <p className="mt-1 text-xs tabular-nums text-muted">
                {t("planResults.remaining.percentLeft", { percent: Math.max(0, status.margin) })}
              </p>
              <dl className="mt-2 grid grid-cols-4 gap-1 text-sm tabular-nums">
                {(
                  [
                    [t("planResults.emergency.used"), status.normalUsage],
                    ...(status.emergencyUsage > 0
                      ? [[t("planResults.emergency.emergency"), status.emergencyUsage]]
                      : []),
                    // A tank the scenario empties shows what it lacks, never a negative content.
                    status.remaining < 0
                      ? [t("planResults.emergency.missing"), -status.remaining]
                      : [t("planResults.emergency.remaining"), status.remaining],
                    [t("planResults.emergency.total"), status.available],
                  ] as [string, number][]
                ).map(([label, value]) => (
                  <div key={label}>
                    <dt className="text-xs text-muted">{label}</dt>
                    <dd className="font-semibold text-fg">
                      {formatTrimmed(value)} <span className="font-normal text-muted">{L}</span>
                    </dd>
                  </div>
                ))}
              </dl>
            </div>
          );
        })}
      </div>

      {analysis.segments.length > 0 ? (
        <div className="mt-3">
          <Button
            size="sm"
            variant="ghost"
            aria-expanded={details}
            icon={details ? <ChevronUp size={14} aria-hidden="true" /> : <ChevronDown size={14} aria-hidden="true" />}
            onClick={() => setDetails((d) => !d)}
          >
            {details ? t("planResults.emergency.hideDetails") : t("planResults.emergency.showDetails")}
          </Button>
          {details ? (
            <div className="mt-2" data-testid="emergency-segments">
              <h3 className="mb-1 text-sm font-semibold text-fg">{t("planResults.emergency.perSegment")}</h3>
              <div className="overflow-x-auto rounded-md border border-line">
                <table className="w-full text-sm tabular-nums">
                  <thead className="bg-surface-2 text-xs text-muted">
                    <tr className="border-b border-line">
                      <th className="px-2 py-1.5 text-left font-medium">{t("planResults.emergency.segment")}</th>
                      <th className="px-2 py-1.5 text-right font-medium">{t("planResults.emergency.duration")}</th>
                      <th className="px-2 py-1.5 text-left font-medium">{t("planResults.emergency.gas")}</th>
                      <th className="px-2 py-1.5 text-right font-medium">{t("planResults.emergency.gasTwoDivers")}</th>
                    </tr>
                  </thead>
                  <tbody>
                    {analysis.segments.map((segment, i) => (
                      <tr key={i} className="border-b border-line/60">
                        <td className="px-2 py-1">
                          {segment.type === "deco_stop"
                            ? t("planResults.emergency.decoAt", { depth: formatTrimmed(segment.fromDepth, 1) })
                            : segment.type === "gas_switch"
                              ? t("planResults.emergency.switchAt", { depth: formatTrimmed(segment.fromDepth, 1) })
                              : `${formatTrimmed(segment.fromDepth, 1)}m → ${formatTrimmed(segment.toDepth, 1)}m`}
                        </td>
                        <td className="px-2 py-1 text-right">
                          {formatTrimmed(segment.duration)} {min}
                        </td>
                        <td className="px-2 py-1">{translateGasName(segment.gasName)}</td>
                        <td className="px-2 py-1 text-right">
                          {formatTrimmed(segment.gasConsumed)} {L}
                        </td>
                      </tr>
                    ))}
                  </tbody>
                  <tfoot className="bg-surface-2 font-semibold">
                    <tr>
                      <td className="px-2 py-1">{t("planResults.emergency.total")}</td>
                      <td className="px-2 py-1 text-right">
                        {formatTrimmed(analysis.ascentTime)} {min}
                      </td>
                      <td />
                      <td className="px-2 py-1 text-right">
                        {formatTrimmed(analysis.totalGasNeeded)} {L}
                      </td>
                    </tr>
                  </tfoot>
                </table>
              </div>
            </div>
          ) : null}
        </div>
      ) : null}

      <p className="mt-3 flex items-start gap-2 text-sm text-amber-800 dark:text-amber-200">
        <AlertTriangle size={16} className="mt-0.5 shrink-0" aria-hidden="true" />
        {t("planResults.emergency.noSkipDeco")}
      </p>
    </Card>
  );
}
