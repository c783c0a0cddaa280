import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Link, Navigate } from "react-router-dom";
import { useAuth } from "../../account/session/AuthSession";
import { Logo } from "../../shell/Logo";
import { ThemeToggle } from "../../shell/ThemeToggle";
import { Spinner } from "../../shell/components";
import { formatFixed, formatTrimmed } from "../display";
import { planClient } from "../document/planService";

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);
const n = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const list = (v: unknown): Json[] => (Array.isArray(v) ? v.filter(isObject) : []);
const FEET_PER_METRE = 3.28084;

export interface SharedPlanViewProps {
  token: string;
  /** The language menu, given by the application frame. */
  languageSwitcher?: ReactNode;
}

/** A local date with two-digit day and month and a four-digit year; empty when unreadable. */
export function sharedDate(value: unknown): string {
  if (typeof value !== "string") return "";
  const d = new Date(value);
  return Number.isNaN(d.getTime())
    ? ""
    : d.toLocaleDateString(undefined, { day: "2-digit", month: "2-digit", year: "numeric" });
}

/** A depth of the shared document in its own unit: whole feet or whole metres. */
export function sharedDepth(metres: number, imperial: boolean): string {
  return imperial ? `${Math.round(metres * FEET_PER_METRE)} ft` : `${Math.round(metres)} m`;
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
        <Link to="/" className="text-accent underline focus-ring">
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
  } else {
    const profile = isObject(doc.diver_profile) ? doc.diver_profile : {};
    const imperial = profile.use_imperial === true;
    const depth = (m: unknown) => sharedDepth(n(m), imperial);
    const min = (m: number) => `${m} min`;
    const speed = (s: unknown) =>
      imperial ? `${Math.round(n(s) * FEET_PER_METRE)} ft/min` : `${formatTrimmed(n(s), 2)} m/min`;
    const env = isObject(doc.environment) ? doc.environment : {};
    const ccr = isObject(doc.ccr_config) ? doc.ccr_config : null;
    const sharedBy = typeof doc.shared_by_name === "string" && doc.shared_by_name !== "" ? doc.shared_by_name : null;
    const name = typeof doc.name === "string" && doc.name.trim() !== "" ? doc.name : null;
    const decoTime = Math.round(n(doc.total_deco_time));
    const runtime = Math.round(n(doc.total_runtime));

    const parameters: [string, ReactNode][] = [
      [k("maximumDepth"), depth(doc.max_depth)],
      [k("totalRuntime"), min(runtime)],
      [k("decoTime"), decoTime > 0 ? min(decoTime) : k("noDeco")],
      [k("avgDepth"), depth(doc.avg_depth)],
      [k("waterType"), env.water_type === "salt" ? k("saltWater") : k("freshWater")],
      [k("gradientFactors"), `${formatTrimmed(n(profile.gf_low), 2)}/${formatTrimmed(n(profile.gf_high), 2)}`],
    ];
    if (doc.circuit_type === "closed") {
      parameters.push([k("closedCircuit"), k("ccr")]);
      if (ccr) {
        const sp = isObject(ccr.setpoint) ? ccr.setpoint : {};
        const dil = isObject(ccr.diluent) ? ccr.diluent : {};
        parameters.push(
          [k("setpoint"), `SP ${formatTrimmed(n(sp.lowSetpoint), 2)} → ${formatTrimmed(n(sp.highSetpoint), 2)}`],
          [k("diluent"), typeof dil.name === "string" && dil.name !== "" ? dil.name : v("air")],
        );
      }
    }

    const phase = (s: Json): string => {
      const type = String(s.type ?? "");
      if (type === "descent") return k("phaseDescent");
      if (type === "bottom") return k("phaseBottom");
      if (type === "ascent")
        return n(s.end_depth) === 0 ? k("phaseSurface") : k("phaseAscentTo", { depth: depth(s.end_depth) });
      if (type === "deco_stop") return k("phaseStopAt", { depth: depth(s.start_depth) });
      if (type === "safety_stop") return k("phaseSafetyStop");
      if (type === "gas_switch") return k("phaseGasSwitch");
      return type;
    };
    const segments = list(doc.segments);
    const stops = list(doc.deco_stops);
    const tanks = list(doc.tanks);
    const usage = list(doc.tank_consumption);
    const decoPpo2 = n(doc.max_deco_ppo2);

    body = (
      <div className="flex flex-col gap-4" data-testid="shared-plan">
        {name ? <h1 className="text-2xl font-bold text-fg">{name}</h1> : null}
        <p className="text-sm text-muted">
          {sharedBy ? v("sharedBy", { name: sharedBy }) : v("sharedPlain")}{" "}
          <Link to="/" className="text-accent underline focus-ring">
            {v("createAccount")}
          </Link>{" "}
          {v("createAccountSuffix")}
        </p>
        <Block title={k("diveParameters")}>
          <Grid items={parameters} />
        </Block>
        <Block title={k("divePlan")}>
          <Table
            head={[k("phase"), k("depth"), k("duration"), k("runtime"), k("gas")]}
            rows={segments.map((s) => [
              phase(s),
              s.type === "descent" || s.type === "ascent"
                ? `${depth(s.start_depth)} → ${depth(s.end_depth)}`
                : depth(s.start_depth),
              min(Math.round(n(s.duration) * 10) / 10),
              min(Math.round(n(s.run_time))),
              String(s.gas_name ?? ""),
            ])}
            foot={[k("totals"), "", `${k("decoTime")}: ${min(decoTime)}`, min(runtime), ""]}
          />
        </Block>
        {stops.length > 0 ? (
          <Block title={k("decoSchedule")}>
            <Table
              head={[k("depth"), k("stopTime"), k("gas"), k("runtime")]}
              rows={stops.map((s) => [
                depth(s.depth),
                min(Math.round(n(s.duration))),
                String(s.gas_name ?? ""),
                min(Math.round(n(s.run_time))),
              ])}
              foot={[k("totalDeco"), min(stops.reduce((sum, s) => sum + n(s.duration), 0)), "", ""]}
            />
          </Block>
        ) : null}
        <Block title={k("tanks")}>
          <Table
            head={[k("tank"), k("gas"), k("volume"), k("start"), k("reserve")]}
            rows={tanks.map((tank) => {
              const gas = isObject(tank.gas) ? tank.gas : {};
              return [
                String(tank.name ?? ""),
                String(gas.name ?? ""),
                `${formatTrimmed(n(tank.volume), 2)} L`,
                `${formatTrimmed(n(tank.start_pressure), 2)} bar`,
                `${formatTrimmed(n(tank.reserve_pressure), 2)} bar`,
              ];
            })}
          />
        </Block>
        <Block title={k("gasConsumption")}>
          <Table
            head={[k("tanks"), k("used"), k("remaining"), "%"]}
            rows={usage.map((u) => [
              String(u.tank_name ?? ""),
              `${Math.round(n(u.gas_used))} L`,
              `${Math.round(n(u.remaining_pressure))} L`,
              `${Math.round(n(u.percent_used))}%`,
            ])}
            foot={[k("totalUsed"), `${Math.round(n(doc.total_gas_used))} L`, "", ""]}
          />
        </Block>
        <Block title={k("safetyMetrics")}>
          <Grid
            items={[
              [`${k("ppo2")} (${k("bottom")})`, `${formatFixed(n(doc.max_bottom_ppo2), 2)} bar`],
              ...(decoPpo2 > 0
                ? [[`${k("ppo2")} (${k("deco")})`, `${formatFixed(decoPpo2, 2)} bar`] as [string, ReactNode]]
                : []),
              [k("cnsToxicity"), `${Math.round(n(doc.cns_oxygen_percent))}%`],
              [k("otu"), String(Math.round(n(doc.otu_units)))],
              [k("end"), depth(doc.max_end)],
            ]}
          />
        </Block>
        <Block title={k("planSettings")}>
          <Grid
            items={[
              [k("sacRate"), `${formatTrimmed(n(profile.sac_rate), 2)} L/min`],
              [k("decoSacRate"), `${formatTrimmed(n(profile.deco_sac_rate), 2)} L/min`],
              [k("descentSpeed"), speed(profile.descent_speed)],
              [k("ascentSpeed"), speed(profile.ascent_speed)],
              [k("activePpo2"), `${formatTrimmed(n(profile.active_ppo2), 2)} bar`],
              [k("decoPpo2"), `${formatTrimmed(n(profile.deco_ppo2), 2)} bar`],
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
