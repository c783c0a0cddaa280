import { ArrowDown, ArrowUp, Circle, Clock, Repeat } from "lucide-react";
import { memo, useMemo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDepth, formatFixed, formatTrimmed, type DepthUnit, translateGasName } from "../display";
import { decoStopLabel, decoTimeLabel, decoTimeValue } from "./decoTime";
import { LEVEL_TEXT, gasPillColor, phaseColor, ppo2Level } from "./format";
import {
  isSetpointMode,
  scheduleRows,
  scheduleTotals,
  type PhaseText,
  type ScheduleFigures,
  type ScheduleRow,
} from "./schedule";
import { InfoTip } from "../../shell/components/InfoTip";
import { unitSymbol } from "../../i18n";
import { useKeptUnchanged } from "./keepUnchanged";

export interface ScheduleTableProps {
  /** The plan whose segments the rows show, with the engine's totals. */
  plan: ScheduleFigures;
  depthUnit: DepthUnit;
  /** Shown above the table; the bailout schedule leaves it out. */
  heading?: boolean;
}

const TINTED = new Set(["descent", "bottom", "deco_stop", "gas_switch"]);

function PhaseIcon({ type }: { type: string }) {
  const props = {
    size: 14,
    color: phaseColor(type === "safety_stop" ? "other" : type),
    className: "shrink-0",
    "aria-hidden": true,
  };
  if (type === "descent") return <ArrowDown {...props} />;
  if (type === "ascent") return <ArrowUp {...props} />;
  if (type === "deco_stop") return <Clock {...props} />;
  if (type === "gas_switch") return <Repeat {...props} />;
  return <Circle {...props} />;
}

function GasPill({ name }: { name: string }) {
  const color = gasPillColor(name);
  return (
    <span
      className="inline-block rounded-full px-2 py-0.5 text-xs font-semibold text-white"
      style={{ background: color }}
    >
      {translateGasName(name)}
    </span>
  );
}

function Header({ label, tip, align = "right" }: { label: string; tip: string; align?: "left" | "right" }) {
  return (
    <th scope="col" className={`px-1 py-2 font-medium @2xl:px-2 ${align === "right" ? "text-right" : "text-left"}`}>
      <span className={`inline-flex flex-wrap items-center gap-x-1 ${align === "right" ? "justify-end" : ""}`}>
        {label}
        <InfoTip text={tip} />
      </span>
    </th>
  );
}

type Translate = ReturnType<typeof useTranslation>["t"];

function phaseLabel(phase: PhaseText, depth: (meters: number) => string, t: Translate): ReactNode {
  switch (phase.kind) {
    case "descent":
      return t("planChart.phase.descent");
    case "bottom":
      return t("planChart.phase.bottom");
    case "surface":
      return t("planResults.schedule.surface");
    case "ascentTo":
      return t("planResults.schedule.ascentTo", { depth: depth(phase.depth) });
    case "stopAt":
      return t("planResults.schedule.stopAt", { depth: depth(phase.depth) });
    case "safetyStop":
      return t("planChart.phase.safety_stop");
    case "switch":
      return `${phase.from} → ${phase.to}`;
    case "gasSwitch":
      return t("planChart.phase.gas_switch");
    case "raw":
      return phase.type;
  }
}

/** The column heads with their explanations; the same for every plan of one kind. */
const ScheduleHead = memo(function ScheduleHead({ setpointMode }: { setpointMode: boolean }) {
  const { t } = useTranslation();
  return (
    <thead className="bg-surface-2 text-xs text-muted">
      <tr className="border-b border-line">
        <Header label={t("planResults.schedule.phase")} tip={t("planResults.schedule.phaseTip")} align="left" />
        <Header label={t("planResults.schedule.depth")} tip={t("planResults.schedule.depthTip")} />
        <Header label={t("planResults.schedule.duration")} tip={t("planResults.schedule.durationTip")} />
        <Header label={t("planResults.schedule.runtime")} tip={t("planResults.schedule.runtimeTip")} />
        {setpointMode ? (
          <>
            <Header
              label={t("planResults.schedule.setpoint")}
              tip={t("planResults.schedule.setpointTip")}
              align="left"
            />
            <Header label={t("planResults.schedule.eqO2")} tip={t("planResults.schedule.eqO2Tip")} />
          </>
        ) : (
          <Header label={t("planResults.schedule.gas")} tip={t("planResults.schedule.gasTip")} align="left" />
        )}
        <Header label={t("planResults.schedule.ppo2")} tip={t("planResults.schedule.ppo2Tip")} />
        <Header
          label={setpointMode ? t("planResults.schedule.o2") : t("planResults.schedule.gasUsed")}
          tip={setpointMode ? t("planResults.schedule.o2Tip") : t("planResults.schedule.gasUsedTip")}
        />
      </tr>
    </thead>
  );
});

/** One phase of the plan; a row equal to the one drawn before keeps its object and is not redrawn. */
const ScheduleRowView = memo(function ScheduleRowView({
  row,
  depthUnit,
  setpointMode,
}: {
  row: ScheduleRow;
  depthUnit: DepthUnit;
  setpointMode: boolean;
}) {
  const { t } = useTranslation();
  const depth = (m: number) => formatDepth(m, depthUnit);
  const level = ppo2Level(row.ppo2);
  return (
    <tr
      className="border-b border-line/60 last:border-b-0"
      style={TINTED.has(row.type) ? { background: `${phaseColor(row.type)}14` } : undefined}
      data-testid="schedule-row"
      data-type={row.type}
    >
      <td className="whitespace-nowrap px-1 py-1.5 text-left @2xl:px-2">
        <span className="inline-flex items-center gap-1.5 @2xl:gap-2">
          <PhaseIcon type={row.type} />
          <span data-testid="schedule-phase">{phaseLabel(row.phase, depth, t)}</span>
        </span>
      </td>
      <td className="whitespace-nowrap px-1 py-1.5 @2xl:px-2 text-right" data-testid="schedule-depth">
        {row.toDepth !== null ? `${depth(row.fromDepth)} → ${depth(row.toDepth)}` : depth(row.fromDepth)}
      </td>
      <td className="whitespace-nowrap px-1 py-1.5 @2xl:px-2 text-right">
        {formatFixed(row.duration, 1)} <span className="text-muted">{unitSymbol("min")}</span>
      </td>
      <td className="whitespace-nowrap px-1 py-1.5 @2xl:px-2 text-right font-semibold">
        {row.runtime} <span className="font-normal text-muted">{unitSymbol("min")}</span>
      </td>
      <td className="whitespace-nowrap px-1 py-1.5 @2xl:px-2 text-left" data-testid="schedule-gas">
        {setpointMode && row.setpoint !== null ? (
          <span className="font-semibold">{formatTrimmed(row.setpoint)}</span>
        ) : (
          <GasPill name={row.gasName} />
        )}
      </td>
      {setpointMode ? (
        <td className="whitespace-nowrap px-1 py-1.5 @2xl:px-2 text-right">
          {row.equivalentO2 !== null ? `${Math.round(row.equivalentO2)}%` : "-"}
        </td>
      ) : null}
      <td
        className={`whitespace-nowrap px-1 py-1.5 @2xl:px-2 text-right ${LEVEL_TEXT[level]}`}
        data-testid="schedule-ppo2"
        data-level={level}
      >
        {formatFixed(row.ppo2, 2)}
      </td>
      <td className="whitespace-nowrap px-1 py-1.5 @2xl:px-2 text-right">
        {row.gasUsed} <span className="text-muted">{unitSymbol("l")}</span>
      </td>
    </tr>
  );
});

/** The runtime table: one row per phase of the plan, with totals; the diver's wet-slate schedule. */
export function ScheduleTable({ plan, depthUnit, heading = true }: ScheduleTableProps) {
  const { t } = useTranslation();
  const segments = plan.segments;
  const rows = useKeptUnchanged(useMemo(() => scheduleRows(segments), [segments]));
  const totals = scheduleTotals(plan, rows);
  const setpointMode = isSetpointMode(segments);
  const min = unitSymbol("min");
  const L = unitSymbol("l");

  return (
    <div className="@container" data-testid="schedule-table">
      {heading ? (
        <header className="mb-3">
          <h2 className="text-base font-semibold text-fg">{t("planResults.schedule.title")}</h2>
          <p className="text-sm text-muted">{t("planResults.schedule.subtitle")}</p>
        </header>
      ) : null}
      <div className="overflow-x-auto rounded-md border border-line">
        <table className="w-full border-collapse text-xs tabular-nums @2xl:text-sm">
          <ScheduleHead setpointMode={setpointMode} />
          <tbody>
            {rows.map((row, i) => (
              <ScheduleRowView key={i} row={row} depthUnit={depthUnit} setpointMode={setpointMode} />
            ))}
          </tbody>
          <tfoot className="bg-surface-2 font-semibold">
            <tr className="border-t border-line" data-testid="schedule-totals">
              <td className="px-1 py-1.5 @2xl:px-2 text-left">{t("planResults.schedule.totals")}</td>
              <td className="px-1 py-1.5 @2xl:px-2 text-right" colSpan={2}>
                <span className="font-normal text-muted">{decoStopLabel(t)}:</span>{" "}
                <span data-testid="schedule-stop-time">
                  {formatTrimmed(totals.decoStopTime, 1)} {min}
                </span>
              </td>
              <td className="px-1 py-1.5 @2xl:px-2 text-right">
                {totals.runtime} {min}
              </td>
              <td colSpan={setpointMode ? 3 : 2} />
              <td className="px-1 py-1.5 @2xl:px-2 text-right">
                {totals.gasUsed} {L}
              </td>
            </tr>
          </tfoot>
        </table>
      </div>
      <dl className="mt-3 grid grid-cols-2 gap-2 text-sm tabular-nums sm:grid-cols-4" data-testid="schedule-figures">
        {[
          [t("planResults.schedule.descent"), `${formatTrimmed(totals.descent, 1)} ${min}`, "descent"],
          [t("planResults.schedule.bottom"), `${formatTrimmed(totals.bottom, 1)} ${min}`, "bottom"],
          [decoTimeLabel(plan, t), decoTimeValue(plan, t), "deco"],
          [t("planResults.schedule.totalRuntime"), `${formatTrimmed(totals.runtime)} ${min}`, "runtime"],
        ].map(([label, value, key]) => (
          <div key={key} className="rounded-md border border-line bg-surface-2 px-3 py-1.5" data-figure={key}>
            <dt className="text-xs text-muted">{label}</dt>
            <dd className="font-semibold text-fg">{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
