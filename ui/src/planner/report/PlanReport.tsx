import { forwardRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { DivePlanResult } from "../../engine/engine";
import { currentLanguage, localizeNumber, withUnit, type UnitName } from "../../i18n";
import { LogoArtwork } from "../../shell/Logo";
import { ProfileChart } from "../../chart/ProfileChart";
import { formatDepth, formatFixed, formatTrimmed, translateTankName, type DepthUnit } from "../display";
import type { PlannerInputs } from "../state/types";
import { sectionOn } from "./reportRows";
import { phaseWords, scheduleRows, type PhaseText, type ScheduleFigures } from "../results/schedule";
import { decoStopLabel, decoTimeLabel, decoTimeValue } from "../results/decoTime";
import { bailoutState } from "../results/BailoutPanel";
import { carriedOxygenLines, followsPreviousDive } from "../results/previousDive";
import { VerdictBanner } from "../results/VerdictBanner";
import { verdictOf } from "../results/verdict";
import { tileLevel } from "../results/safety";
import { ContingencyReport } from "../contingencies/ContingencyReport";
import { buildPlanInput } from "../state/request";
import { replanTitle } from "../document/ReplanBanner";

export interface PlanReportProps {
  inputs: PlannerInputs;
  result: DivePlanResult;
  title: string | null;
  sections: Record<string, boolean>;
  /** When the report was made (date and time in its header and footer). */
  now: Date;
}

const FEET_PER_METRE = 3.28084;
const pad = (n: number) => String(n).padStart(2, "0");

/** Two-digit day and month with a four-digit year, in the order of the report's language. */
export function reportDate(d: Date): string {
  return d.toLocaleDateString(currentLanguage(), { day: "2-digit", month: "2-digit", year: "numeric" });
}
export function reportTime(d: Date): string {
  return `${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/** The engine input of the reported plan (null when it cannot be built). */
function reportInput(inputs: PlannerInputs) {
  try {
    return buildPlanInput(inputs);
  } catch (error) {
    console.error("Failed to build the report's plan input:", error);
    return null;
  }
}

function Section({ title, children, note }: { title?: string; note?: string; children: ReactNode }) {
  return (
    <section data-report-section className="pb-5">
      {title ? (
        <h2 className="mb-2 border-b border-slate-300 pb-1 text-base font-bold text-slate-900">
          {title}
          {note ? <span className="ml-2 text-sm font-normal text-slate-600">({note})</span> : null}
        </h2>
      ) : null}
      {children}
    </section>
  );
}

function Figures({ items }: { items: [string, ReactNode, boolean?][] }) {
  return (
    <dl className="grid grid-cols-3 gap-x-6 gap-y-1 text-sm">
      {items.map(([label, value, danger]) => (
        <div key={label} className="flex justify-between gap-2 border-b border-slate-100 py-0.5">
          <dt className="text-slate-600">{label}:</dt>
          <dd className={`font-semibold tabular-nums ${danger ? "text-red-600" : "text-slate-900"}`}>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function Table({ head, rows, foot }: { head: string[]; rows: ReactNode[][]; foot?: ReactNode[] }) {
  return (
    <table className="w-full border-collapse text-xs tabular-nums">
      <thead>
        <tr className="bg-slate-100 text-slate-700">
          {head.map((h, i) => (
            <th
              key={i}
              className={`border border-slate-300 px-2 py-1 font-semibold ${i === 0 ? "text-left" : "text-right"}`}
            >
              {h}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((cells, r) => (
          <tr key={r}>
            {cells.map((c, i) => (
              <td key={i} className={`border border-slate-300 px-2 py-0.5 ${i === 0 ? "text-left" : "text-right"}`}>
                {c}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
      {foot ? (
        <tfoot>
          <tr className="bg-slate-50 font-semibold">
            {foot.map((c, i) => (
              <td key={i} className={`border border-slate-300 px-2 py-1 ${i === 0 ? "text-left" : "text-right"}`}>
                {c}
              </td>
            ))}
          </tr>
        </tfoot>
      ) : null}
    </table>
  );
}

/**
 * The printable report of a computed plan: always laid out in light colours on white, one direct
 * block per section (the PDF export cuts pages at those blocks).
 */
export const PlanReport = forwardRef<HTMLDivElement, PlanReportProps>(function PlanReport(
  { inputs, result, title, sections, now },
  ref,
) {
  const { t } = useTranslation();
  const unit: DepthUnit = inputs.depthUnit;
  const depth = (m: number) => formatDepth(m, unit);
  const closed = inputs.circuitType === "closed";
  const closedResult = result.circuitType === "closed";
  const s = inputs.settings;
  // Whole numbers from the engine's records in the language's form; texts come formatted already.
  const whole = (v: number) => localizeNumber(String(v));
  const min = (v: number | string) => withUnit(typeof v === "number" ? whole(v) : v, "min");
  const litres = (v: number) => withUnit(whole(Math.round(v)), "l");
  const trim = (v: number) => formatTrimmed(v, 2);
  const measured = (v: number, u: UnitName) => withUnit(trim(v), u);
  const percent = (v: number) => `${whole(v)}%`;
  const speed = (v: number) =>
    unit === "feet" ? withUnit(whole(Math.round(v * FEET_PER_METRE)), "ftPerMin") : measured(v, "mPerMin");
  const k = (key: string, values?: Record<string, unknown>) => t(`plans.report.${key}`, values);
  const metrics = result.ccrMetrics;
  const verdict = verdictOf(result);
  const previous =
    followsPreviousDive(null, result) || (inputs.previousDive.enabled && Boolean(inputs.previousDive.tissues));

  const tr = (key: string, values?: Record<string, unknown>) => t(key, values ?? {});
  const phaseText = (p: PhaseText): string => phaseWords(p, k, depth);

  const planTable = (plan: ScheduleFigures, ccrColumns: boolean) => {
    const rows = scheduleRows(plan.segments);
    const head = [k("phase"), k("depth"), k("duration"), k("runtime"), ccrColumns ? k("setpoint") : k("gas")];
    if (ccrColumns) head.push(k("eqO2"));
    head.push(k("ppo2"), ccrColumns ? k("o2") : k("gasUsed"));
    const body = rows.map((r) => {
      const cells: ReactNode[] = [
        phaseText(r.phase),
        r.toDepth !== null ? `${depth(r.fromDepth)} → ${depth(r.toDepth)}` : depth(r.fromDepth),
        min(r.duration),
        min(r.runtime),
        ccrColumns && r.setpoint !== null ? trim(r.setpoint) : r.gasName,
      ];
      if (ccrColumns) cells.push(r.equivalentO2 !== null ? percent(Math.round(r.equivalentO2)) : "-");
      cells.push(formatFixed(r.ppo2, 2), withUnit(whole(r.gasUsed), "l"));
      return cells;
    });
    const foot: ReactNode[] = [
      k("totals"),
      "",
      `${decoStopLabel(tr)}: ${min(formatTrimmed(plan.decoStopTime, 1))}`,
      min(plan.totalRuntime),
    ];
    while (foot.length < head.length - 1) foot.push("");
    foot.push(withUnit(whole(plan.totalGasUsed), "l"));
    return <Table head={head} rows={body} foot={foot} />;
  };

  const parameters: [string, ReactNode, boolean?][] = [
    [k("maximumDepth"), depth(result.maxDepth)],
    [k("totalRuntime"), min(result.totalRuntime)],
    [decoTimeLabel(result, tr), decoTimeValue(result, tr)],
    [k("avgDepth"), depth(result.avgDepth)],
    [k("waterType"), inputs.environment.waterType === "fresh" ? k("freshWater") : k("saltWater")],
    [k("gradientFactors"), `${s.gfLow}/${s.gfHigh}`],
  ];
  if (closedResult) parameters.push([k("closedCircuit"), k("ccr")]);
  if (closed && metrics) {
    parameters.push(
      [k("setpoint"), `SP ${trim(metrics.lowSetpoint)} → ${trim(metrics.highSetpoint)}`],
      [k("diluent"), metrics.diluentName],
      [k("eqO2"), percent(Math.round(metrics.equivalentO2AtMaxDepth))],
      [
        k("diluentTank"),
        `${measured(inputs.diluentTank.volume, "l")} @ ${measured(inputs.diluentTank.startPressure, "bar")}`,
      ],
      [k("o2Supply"), `${measured(inputs.o2Tank.volume, "l")} @ ${measured(inputs.o2Tank.startPressure, "bar")}`],
      [k("o2Rate"), measured(inputs.metabolicRate, "lPerMin")],
    );
  }

  const stops = result.decoStops;
  const bailout = result.bailoutResult;
  const bailoutPlan = bailout?.ocPlanResult;
  const dateText = reportDate(now);
  const timeText = reportTime(now);

  return (
    <div ref={ref} className="plan-report bg-white p-6 font-sans text-slate-900" data-testid="plan-report">
      {title ? (
        <section data-report-section className="pb-3">
          <h1 className="text-2xl font-bold">{title}</h1>
        </section>
      ) : null}
      {inputs.replan ? (
        <section data-report-section className="pb-3">
          <p className="text-base font-semibold" data-testid="report-replan">
            {replanTitle(t, inputs.replan, unit)}
          </p>
        </section>
      ) : null}
      <section data-report-section className="flex items-start justify-between pb-5">
        <LogoArtwork variant="dark" height={36} />
        <div className="text-right text-sm">
          <div>
            <span className="text-slate-600">{k("date")}:</span> <span className="font-semibold">{dateText}</span>
          </div>
          <div className="tabular-nums text-slate-600">{timeText}</div>
        </div>
      </section>
      <Section title={k("diveParameters")}>
        <VerdictBanner result={result} print className="mb-2" />
        <Figures items={parameters} />
      </Section>
      <Section title={k("diveProfile")}>
        <ProfileChart
          points={result.profilePoints}
          segments={result.segments}
          gasSwitches={result.gasSwitches}
          tanks={inputs.tanks}
          depthUnit={unit}
          variant="report"
        />
      </Section>
      <Section title={k("divePlan")}>{planTable(result, closedResult)}</Section>
      {sectionOn(sections, "decoSchedule") && stops.length > 0 ? (
        <Section title={k("decoSchedule")}>
          <Table
            head={[k("depth"), k("stopTime"), k("gas"), k("arrival")]}
            rows={stops.map((st) => [depth(st.depth), min(st.duration), st.gasName, min(Math.round(st.runTime))])}
            foot={[decoStopLabel(tr), min(formatTrimmed(result.decoStopTime, 1)), "", ""]}
          />
        </Section>
      ) : null}
      {sectionOn(sections, "plannedTanks") && !closed ? (
        <Section title={k("tanks")}>
          <Table
            head={[k("tank"), k("gas"), k("volume"), k("start"), k("reserve"), k("mod"), k("available")]}
            rows={inputs.tanks.map((tank) => [
              translateTankName(tank.name, t),
              tank.gas.name,
              measured(tank.volume, "l"),
              measured(tank.startPressure, "bar"),
              measured(tank.reservePressure, "bar"),
              depth(tank.gas.mod),
              litres(tank.gasAvailable),
            ])}
          />
        </Section>
      ) : null}
      {sectionOn(sections, "gasConsumption") ? (
        <Section title={k("gasConsumption")}>
          <Table
            head={[
              k("tanks"),
              k("gas"),
              k("used"),
              t("planResults.remaining.aboveReserve"),
              k("reserve"),
              k("total"),
              t("planResults.remaining.percentLeftColumn"),
            ]}
            rows={result.tankConsumption.map((u) => [
              translateTankName(u.tankName, t, closed),
              u.gasName,
              litres(u.gasUsed),
              litres(u.remainingAboveReserve),
              litres(u.reserveGas),
              litres(u.gasAvailable),
              percent(u.percentRemaining),
            ])}
            foot={[k("totalUsed"), "", litres(result.totalGasUsed), "", "", "", ""]}
          />
        </Section>
      ) : null}
      {sectionOn(sections, "safetyMetrics") ? (
        <Section title={k("safetyMetrics")}>
          <Figures
            items={[
              [
                `${k("ppo2")} (${k("bottom")})`,
                withUnit(formatFixed(result.maxBottomPpo2, 2), "bar"),
                tileLevel(verdict, "ppo2") !== "ok",
              ],
              ...(result.maxDecoPpo2 > 0
                ? [
                    [
                      `${k("ppo2")} (${k("deco")})`,
                      withUnit(formatFixed(result.maxDecoPpo2, 2), "bar"),
                      tileLevel(verdict, "ppo2") !== "ok",
                    ] as [string, ReactNode, boolean],
                  ]
                : []),
              [k("cnsToxicity"), percent(result.cnsOxygenPercent), tileLevel(verdict, "cns") === "danger"],
              [k("otu"), whole(result.otuUnits), tileLevel(verdict, "otu") === "danger"],
              ...((previous ? carriedOxygenLines(result, t) : []) as [string, ReactNode][]),
              [
                `${k("end")} (${t("common.endOxygenNotNarcotic")})`,
                depth(result.maxEnd),
                tileLevel(verdict, "end") === "danger",
              ],
              [
                k("gasDensity"),
                withUnit(formatFixed(result.maxGasDensity, 1), "gPerL"),
                tileLevel(verdict, "density") === "danger",
              ],
            ]}
          />
        </Section>
      ) : null}
      {sectionOn(sections, "planSettings") ? (
        <Section title={k("planSettings")}>
          <Figures
            items={[
              ...((closed
                ? [
                    [k("lowSetpoint"), measured(inputs.setpoint.lowSetpoint, "bar")],
                    [k("highSetpoint"), measured(inputs.setpoint.highSetpoint, "bar")],
                    [k("switchDepth"), depth(inputs.setpoint.switchDepth)],
                    [k("o2Rate"), measured(inputs.metabolicRate, "lPerMin")],
                  ]
                : [
                    [k("sacRate"), measured(s.sacRate, "lPerMin")],
                    [k("decoSacRate"), measured(s.decoSacRate, "lPerMin")],
                  ]) as [string, ReactNode][]),
              [k("descentSpeed"), speed(s.descentSpeed)],
              [k("ascentSpeed"), speed(s.ascentSpeed)],
              [k("activePpo2"), measured(s.activePpo2, "bar")],
              [k("decoPpo2"), measured(s.decoPpo2, "bar")],
              [k("gradientFactors"), `${s.gfLow}/${s.gfHigh}`],
            ]}
          />
        </Section>
      ) : null}
      {sectionOn(sections, "bailoutAnalysis") && closed && inputs.bailout.enabled && bailout ? (
        <Section title={k("bailoutAnalysis")} note={k("loopFailureAt", { depth: depth(result.maxDepth) })}>
          <p
            className={`mb-2 text-sm font-bold ${
              { adequate: "text-green-700", marginal: "text-amber-700", insufficient: "text-red-600" }[
                bailoutState(bailout)
              ]
            }`}
            data-testid="report-bailout-status"
          >
            {t(`planResults.bailout.${bailoutState(bailout)}`)}
          </p>
          <Figures
            items={[
              [k("bailoutRuntime"), min(bailout.totalBailoutRuntime)],
              [k("bailoutDeco"), min(bailout.totalBailoutDecoTime)],
            ]}
          />
          <div className="mt-2">
            <Table
              head={[k("tanks"), k("gas"), k("needed"), k("available"), k("status")]}
              rows={bailout.gasRequirements.map((g) => [
                translateTankName(g.tankName, t, true),
                g.gasName,
                litres(g.litersNeeded),
                litres(g.litersAvailable),
                g.isAdequate ? "✓" : "✗",
              ])}
            />
          </div>
          {bailoutPlan && bailoutPlan.segments.length > 0 ? (
            <div className="mt-2">{planTable(bailoutPlan, false)}</div>
          ) : null}
        </Section>
      ) : null}
      {sectionOn(sections, "contingencies") ? <ContingencyReport input={reportInput(inputs)} depthUnit={unit} /> : null}
      <section
        data-report-section
        className="flex justify-between border-t border-slate-300 pt-2 text-xs text-slate-600"
      >
        <span>{k("generatedBy")}</span>
        <span>
          {dateText} • {timeText}
        </span>
      </section>
    </div>
  );
});
