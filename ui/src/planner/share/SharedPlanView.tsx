import { useEffect, useMemo, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Link, Navigate } from "react-router-dom";
import { useAuth } from "../../account/session/AuthSession";
import { Logo } from "../../shell/Logo";
import { ThemeToggle } from "../../shell/ThemeToggle";
import { Spinner } from "../../shell/components";
import { calculatePlanWithBailout, defaultPlannerSettings } from "../../engine/engine";
import { currentLanguage, localizeNumber, unitSymbol } from "../../i18n";
import type { DivePlanInput, DivePlanResult } from "../../engine/types";
import { formatDepth, formatFixed, formatTrimmed, translateTankName, type DepthUnit } from "../display";
import { documentPlanInput } from "../document/planDocument";
import { planClient } from "../document/planService";
import { decoStopLabel, decoTimeLabel, decoTimeValue } from "../results/decoTime";
import { carriedOxygenLines, followsPreviousDive } from "../results/previousDive";
import { phaseWords, scheduleRows, type PhaseText } from "../results/schedule";
import { VerdictBanner } from "../results/VerdictBanner";

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);
const n = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const FEET_PER_METRE = 3.28084;

export interface SharedPlanViewProps {
  token: string;
  /** The language menu, given by the application frame. */
  languageSwitcher?: ReactNode;
}

/**
 * A local date with two-digit day and month and a four-digit year, in the order of the interface's
 * language; empty when unreadable.
 */
export function sharedDate(value: unknown): string {
  if (typeof value !== "string") return "";
  const d = new Date(value);
  return Number.isNaN(d.getTime())
    ? ""
    : d.toLocaleDateString(currentLanguage(), { day: "2-digit", month: "2-digit", year: "numeric" });
}

/**
 * The shared plan planned again from the engine request it holds (an older share: the request its
 * fields rebuild), with its bailout; null when it describes no dive the engine can plan.
 */
export function planSharedDocument(doc: unknown): { input: DivePlanInput; result: DivePlanResult } | null {
  try {
    const input = documentPlanInput(doc);
    if (!input) return null;
    return { input, result: calculatePlanWithBailout(input) };
  } catch (error) {
    console.error("Failed to plan the shared dive:", error);
    return null;
  }
}

function Block({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="rounded-lg border border-line bg-surface-1 p-4 shadow-sm">
      <h2 className="mb-3 text-base font-semibold text-fg">{title}</h2>
      {children}
    </section>
  );
}

function Grid({ items }: { items: [string, ReactNode][] }) {
  return (
    <dl className="grid grid-cols-2 gap-3 sm:grid-cols-3">
      {items.map(([label, value]) => (
        <div key={label} className="rounded-md bg-surface-2 px-3 py-2">
          <dt className="text-xs text-muted">{label}</dt>
          <dd className="text-sm font-semibold tabular-nums text-fg">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function Table({ head, rows, foot }: { head: string[]; rows: ReactNode[][]; foot?: ReactNode[] }) {
  return (
    <div className="overflow-x-auto rounded-md border border-line">
      <table className="w-full border-collapse text-sm tabular-nums">
        <thead className="bg-surface-2 text-xs text-muted">
          <tr>
            {head.map((h, i) => (
              <th key={i} scope="col" className={`px-2 py-2 font-medium ${i === 0 ? "text-left" : "text-right"}`}>
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((cells, r) => (
            <tr key={r} className="border-t border-line">
              {cells.map((c, i) => (
                <td key={i} className={`px-2 py-1.5 ${i === 0 ? "text-left" : "text-right"}`}>
                  {c}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
        {foot ? (
          <tfoot>
            <tr className="border-t border-line bg-surface-2 font-semibold">
              {foot.map((c, i) => (
                <td key={i} className={`px-2 py-1.5 ${i === 0 ? "text-left" : "text-right"}`}>
                  {c}
                </td>
              ))}
            </tr>
          </tfoot>
        ) : null}
      </table>
    </div>
  );
}

/** Read-only view of a shared plan at /shared/⟨token⟩, open to anyone. */
export function SharedPlanView({ token, languageSwitcher }: SharedPlanViewProps) {
  const { t } = useTranslation();
  const { status } = useAuth();
  const [doc, setDoc] = useState<Json | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    if (status !== "signedOut") return;
    let live = true;
    planClient.fetchSharedPlan(token).then(
      (answer) => {
        if (!live) return;
        if (isObject(answer) && Object.keys(answer).length > 0) setDoc(answer);
        else setFailed(true);
      },
      (error: unknown) => {
        console.error("Failed to load shared plan:", error);
        if (live) setFailed(true);
      },
    );
    return () => {
      live = false;
    };
  }, [token, status]);

  const planned = useMemo(() => (doc ? planSharedDocument(doc) : null), [doc]);

  if (status === "signedIn" && token) {
    return <Navigate to={`/dive-planner?loadSharedPlan=${encodeURIComponent(token)}`} replace />;
  }

  const k = (key: string, values?: Record<string, unknown>) => t(`plans.report.${key}`, values);
  const v = (key: string, values?: Record<string, unknown>) => t(`plans.sharedView.${key}`, values);

  const header = (
    <header className="flex flex-wrap items-center justify-between gap-3">
      <Link to="/" aria-label="Vodozor" className="focus-ring rounded-md">
        <Logo height={32} />
      </Link>
      <div className="flex items-center gap-2">
        {doc ? <span className="text-sm text-muted tabular-nums">{sharedDate(doc.created_at)}</span> : null}
        <ThemeToggle />
        {languageSwitcher}
      </div>
    </header>
  );

  let body: ReactNode;
  if (failed) {
    body = (
      <div className="flex flex-col items-center gap-4 py-16 text-center" data-testid="shared-plan-not-found">
        <h1 className="text-xl font-semibold text-fg">{v("notFound")}</h1>
        <Link to="/" className="text-[var(--vz-accent-text)] underline focus-ring">
          {v("back")}
        </Link>
      </div>
    );
  } else if (!doc) {
    body = (
      <div className="flex justify-center py-16">
        <Spinner />
      </div>
    );
  } else if (!planned) {
    body = (
      <div className="flex flex-col items-center gap-4 py-16 text-center" data-testid="shared-plan-unplannable">
        <h1 className="text-xl font-semibold text-fg">{v("unplannable")}</h1>
        <Link to="/" className="text-[var(--vz-accent-text)] underline focus-ring">
          {v("back")}
        </Link>
      </div>
    );
  } else {
    const { input, result } = planned;
    const profile = isObject(doc.diver_profile) ? doc.diver_profile : {};
    const unit: DepthUnit = profile.use_imperial === true ? "feet" : "meters";
    const depth = (m: number) => formatDepth(m, unit);
    const min = (m: number | string) => `${m} min`;
    const tr = (key: string, values?: Record<string, unknown>) => t(key, values ?? {});
    // The settings the engine planned with: the request's own, over the engine's defaults.
    const settings = { ...defaultPlannerSettings(), ...input.diverProfile };
    const speed = (value: number | undefined) =>
      unit === "feet" ? `${Math.round(n(value) * FEET_PER_METRE)} ft/min` : `${formatTrimmed(n(value), 2)} m/min`;
    const sharedBy = typeof doc.shared_by_name === "string" && doc.shared_by_name !== "" ? doc.shared_by_name : null;
    const name = typeof doc.name === "string" && doc.name.trim() !== "" ? doc.name : null;
    const closed = result.circuitType === "closed";
    const previous = followsPreviousDive(input, result);

    const parameters: [string, ReactNode][] = [
      [k("maximumDepth"), depth(result.maxDepth)],
      [k("totalRuntime"), min(result.totalRuntime)],
      [decoTimeLabel(result, tr), decoTimeValue(result, tr)],
      [k("avgDepth"), depth(result.avgDepth)],
      [k("waterType"), input.environment?.waterType === "fresh" ? k("freshWater") : k("saltWater")],
      [k("gradientFactors"), `${formatTrimmed(n(settings.gfLow), 2)}/${formatTrimmed(n(settings.gfHigh), 2)}`],
    ];
    if (closed) {
      parameters.push([k("closedCircuit"), k("ccr")]);
      const ccr = input.ccrConfig;
      if (ccr) {
        parameters.push(
          [
            k("setpoint"),
            `SP ${formatTrimmed(ccr.setpoint.lowSetpoint, 2)} → ${formatTrimmed(ccr.setpoint.highSetpoint, 2)}`,
          ],
          [k("diluent"), result.ccrMetrics?.diluentName || ccr.diluent?.name || v("air")],
        );
      }
    }

    const phase = (p: PhaseText): string => phaseWords(p, k, depth);
    const rows = scheduleRows(result.segments);
    const stops = result.decoStops;

    body = (
      <div className="flex flex-col gap-4" data-testid="shared-plan">
        {name ? <h1 className="text-2xl font-bold text-fg">{name}</h1> : null}
        <p className="text-sm text-muted">
          {sharedBy ? v("sharedBy", { name: sharedBy }) : v("sharedPlain")}{" "}
          <Link to="/" className="text-[var(--vz-accent-text)] underline focus-ring">
            {v("createAccount")}
          </Link>{" "}
          {v("createAccountSuffix")}
        </p>
        <VerdictBanner result={result} />
        <Block title={k("diveParameters")}>
          <Grid items={parameters} />
        </Block>
        <Block title={k("divePlan")}>
          <Table
            head={[k("phase"), k("depth"), k("duration"), k("runtime"), k("gas"), k("ppo2")]}
            rows={rows.map((r) => [
              phase(r.phase),
              r.toDepth !== null ? `${depth(r.fromDepth)} → ${depth(r.toDepth)}` : depth(r.fromDepth),
              min(formatFixed(r.duration, 1)),
              min(r.runtime),
              closed && r.setpoint !== null ? `SP ${formatTrimmed(r.setpoint, 2)}` : r.gasName,
              formatFixed(r.ppo2, 2),
            ])}
            foot={[
              k("totals"),
              "",
              `${decoStopLabel(tr)}: ${min(formatTrimmed(result.decoStopTime, 1))}`,
              min(result.totalRuntime),
              "",
              "",
            ]}
          />
        </Block>
        {stops.length > 0 ? (
          <Block title={k("decoSchedule")}>
            <Table
              head={[k("depth"), k("stopTime"), k("gas"), k("arrival")]}
              rows={stops.map((st) => [
                depth(st.depth),
                min(formatTrimmed(st.duration, 1)),
                st.gasName,
                min(Math.round(st.runTime)),
              ])}
              foot={[decoStopLabel(tr), min(formatTrimmed(result.decoStopTime, 1)), "", ""]}
            />
          </Block>
        ) : null}
        {!closed ? (
          <Block title={k("tanks")}>
            <Table
              head={[k("tank"), k("gas"), k("volume"), k("start"), k("reserve")]}
              rows={input.tanks.map((tank) => [
                translateTankName(tank.name, t),
                tank.gas.name,
                `${formatTrimmed(tank.volume, 2)} ${unitSymbol("l")}`,
                `${formatTrimmed(tank.startPressure, 2)} ${unitSymbol("bar")}`,
                `${formatTrimmed(tank.reservePressure, 2)} ${unitSymbol("bar")}`,
              ])}
            />
          </Block>
        ) : null}
        <Block title={k("gasConsumption")}>
          <Table
            head={[
              k("tanks"),
              k("used"),
              t("planResults.remaining.aboveReserve"),
              t("planResults.remaining.percentLeftColumn"),
            ]}
            rows={result.tankConsumption.map((u) => [
              translateTankName(u.tankName, t, closed),
              `${localizeNumber(String(u.gasUsed))} ${unitSymbol("l")}`,
              `${localizeNumber(String(u.remainingAboveReserve))} ${unitSymbol("l")}`,
              `${u.percentRemaining}%`,
            ])}
            foot={[k("totalUsed"), `${localizeNumber(String(result.totalGasUsed))} ${unitSymbol("l")}`, "", ""]}
          />
        </Block>
        <Block title={k("safetyMetrics")}>
          <Grid
            items={[
              [`${k("ppo2")} (${k("bottom")})`, `${formatFixed(result.maxBottomPpo2, 2)} ${unitSymbol("bar")}`],
              ...(result.maxDecoPpo2 > 0
                ? [
                    [`${k("ppo2")} (${k("deco")})`, `${formatFixed(result.maxDecoPpo2, 2)} ${unitSymbol("bar")}`] as [
                      string,
                      ReactNode,
                    ],
                  ]
                : []),
              [previous ? t("planResults.previousDive.cnsThisDive") : k("cnsToxicity"), `${result.cnsOxygenPercent}%`],
              [previous ? t("planResults.previousDive.otuThisDive") : k("otu"), String(result.otuUnits)],
              ...((previous ? carriedOxygenLines(result, t) : []) as [string, ReactNode][]),
              [`${k("end")} (${t("common.endOxygenNotNarcotic")})`, depth(result.maxEnd)],
            ]}
          />
        </Block>
        <Block title={k("planSettings")}>
          <Grid
            items={[
              // What the plan's circuit breathes by: the loop's setpoints and oxygen use on a
              // rebreather, the breathing rates on open circuit (as the printed report lists them).
              ...((closed
                ? input.ccrConfig
                  ? [
                      [
                        k("lowSetpoint"),
                        `${formatTrimmed(input.ccrConfig.setpoint.lowSetpoint, 2)} ${unitSymbol("bar")}`,
                      ],
                      [
                        k("highSetpoint"),
                        `${formatTrimmed(input.ccrConfig.setpoint.highSetpoint, 2)} ${unitSymbol("bar")}`,
                      ],
                      [k("switchDepth"), depth(input.ccrConfig.setpoint.switchDepth)],
                      [k("o2Rate"), `${formatTrimmed(input.ccrConfig.metabolicRate, 2)} L/min`],
                    ]
                  : []
                : [
                    [k("sacRate"), `${formatTrimmed(n(settings.sacRate), 2)} L/min`],
                    [k("decoSacRate"), `${formatTrimmed(n(settings.decoSacRate), 2)} L/min`],
                  ]) as [string, ReactNode][]),
              [k("descentSpeed"), speed(settings.descentSpeed)],
              [k("ascentSpeed"), speed(settings.ascentSpeed)],
              [k("activePpo2"), `${formatTrimmed(n(settings.activePpo2), 2)} ${unitSymbol("bar")}`],
              [k("decoPpo2"), `${formatTrimmed(n(settings.decoPpo2), 2)} ${unitSymbol("bar")}`],
            ]}
          />
        </Block>
        <section className="rounded-lg border border-amber-500/40 bg-amber-500/10 p-4 text-sm">
          <h2 className="mb-1 font-semibold text-fg">{v("safetyNotice")}</h2>
          <p className="text-fg">{v("safetyNoticeText")}</p>
        </section>
      </div>
    );
  }

  return (
    <div className="min-h-full bg-bg text-fg">
      <div className="mx-auto flex max-w-5xl flex-col gap-6 px-4 py-6">
        {header}
        {body}
        <footer className="flex justify-center gap-2 border-t border-line pt-4 text-xs text-muted">
          <span>{k("generatedBy")}</span>•
          <Link to="/" className="underline focus-ring">
            {v("vodozor")}
          </Link>
        </footer>
      </div>
    </div>
  );
}
