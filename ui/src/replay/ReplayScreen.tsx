import { useMemo, useState, type DragEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { unitSymbol } from "../i18n";
import { Upload } from "lucide-react";
import { formatFixed, formatTrimmed, type DepthUnit } from "../chart/display";
import { LoggedProfileChart } from "../chart/LoggedProfileChart";
import { feetToMeters, listLoggedDives, replanFromLoggedDive, replayLoggedDive } from "../engine/engine";
import type {
  DivePlanInput,
  Environment,
  LoggedDiveList,
  LoggedDiveReplan,
  LoggedDiveReplay,
  PlanMessage,
  TissueState,
} from "../engine/types";
import { translateGasName } from "../i18n/gasNames";
import { Button, Card, Select, TextField } from "../shell/components";
import { dateTimeText, depthText, endedAt } from "./figures";
import { logMessageText } from "./messages";
import { ComparisonTable, PlanPicker, type ComparedPlan } from "./PlanComparison";
import { useDiverSettings } from "./useDiverSettings";

/** A plan continued from a minute of a logged dive, for the planner to open. */
export interface ReplanHandoff {
  input: DivePlanInput;
  /** The logged dive's name. */
  name: string;
  /** The minute of the logged dive the ascent starts at. */
  minute: number;
}

/** A replayed dive handed to the planner as the previous dive of the next plan. */
export interface LoggedPreviousDive {
  name: string;
  finalTissueState: TissueState;
  cnsOxygenPercent: number;
  otuUnits: number;
  /** The log's start date-time plus its runtime, when the log has a date. */
  endedAt?: string;
}

export interface ReplayScreenProps {
  onOpenReplan?: (replan: ReplanHandoff) => void;
  onUseAsPreviousDive?: (dive: LoggedPreviousDive) => void;
}

interface LoadedLog {
  name: string;
  text: string;
  list: LoggedDiveList;
}

/**
 * A read is bounded well above the largest log the engine reads, so a huge file is refused by the
 * engine's own size rule without being read whole.
 */
const READ_LIMIT_BYTES = 64 * 1024 * 1024;

const ACCEPTED = ".uddf,.xml,.ssrf";

function Figure({ label, value, testId }: { label: string; value: string; testId: string }) {
  return (
    <div className="rounded-md border border-line bg-surface-2 px-3 py-2">
      <dt className="text-xs text-muted">{label}</dt>
      <dd className="text-lg font-semibold tabular-nums text-fg" data-testid={testId}>
        {value}
      </dd>
    </div>
  );
}

function Section({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  return (
    <Card title={title} data-testid={testId}>
      {children}
    </Card>
  );
}

export function ReplayScreen({ onOpenReplan, onUseAsPreviousDive }: ReplayScreenProps = {}) {
  const { t } = useTranslation();
  const settings = useDiverSettings();
  const depthUnit: DepthUnit = settings.useImperial ? "feet" : "meters";
  const [log, setLog] = useState<LoadedLog | null>(null);
  const [dive, setDive] = useState(0);
  const [problem, setProblem] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const [waterType, setWaterType] = useState<"salt" | "fresh">("salt");
  const [altitudeText, setAltitudeText] = useState("0");
  const [compared, setCompared] = useState<ComparedPlan | null>(null);
  const [minuteText, setMinuteText] = useState("");
  const [replan, setReplan] = useState<LoggedDiveReplan | null>(null);

  // The altitude is typed in the diver's length unit, as the planner takes it.
  const altitudeTyped = Number(altitudeText.replace(",", "."));
  const altitudeValid = altitudeText.trim() !== "" && Number.isFinite(altitudeTyped) && altitudeTyped >= 0;
  const environment = useMemo<Environment>(() => {
    const typed = altitudeValid ? altitudeTyped : 0;
    return { waterType, altitude: depthUnit === "feet" ? feetToMeters(typed) : typed };
  }, [waterType, altitudeTyped, altitudeValid, depthUnit]);

  const message = (m: PlanMessage | undefined) => (m ? logMessageText(m, t) : t("replay.errors.unknown"));

  const replay = useMemo<LoggedDiveReplay | null>(
    () => (log && dive > 0 ? replayLoggedDive(log.text, dive, settings, environment) : null),
    [log, dive, settings, environment],
  );

  const openFile = async (file: File | undefined) => {
    if (!file) return;
    let text: string;
    try {
      text = await file.slice(0, READ_LIMIT_BYTES).text();
    } catch {
      setProblem(t("replay.errors.unreadable", { file: file.name }));
      return;
    }
    const list = listLoggedDives(text);
    if (!list.isValid || list.dives.length === 0) {
      // The replay on screen stays: only the problem with the new file is told.
      setProblem(t("replay.fileProblem", { file: file.name, problem: message(list.errors[0]) }));
      return;
    }
    setProblem(null);
    setLog({ name: file.name, text, list });
    setReplan(null);
    setMinuteText("");
    const readable = list.dives.filter((d) => d.isValid);
    setDive(list.dives.length === 1 ? list.dives[0].index : readable.length === 1 ? readable[0].index : 0);
  };

  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    setDragging(false);
    void openFile(event.dataTransfer.files?.[0]);
  };

  const chooseDive = (index: number) => {
    setDive(index);
    setReplan(null);
    setMinuteText("");
  };

  const diveName = log && replay ? t("replay.diveName", { file: log.name, dive: replay.dive }) : "";
  const defaultMinute = replay ? Math.min(20, Math.max(1, Math.floor(replay.runtime / 2))) : 20;
  const minuteValue = minuteText === "" ? defaultMinute : Number(minuteText);
  const minuteValid =
    replay !== null && Number.isInteger(minuteValue) && minuteValue > 0 && minuteValue <= replay.runtime;

  const runReplan = () => {
    if (!log || !replay || !minuteValid) return;
    setReplan(replanFromLoggedDive(log.text, replay.dive, minuteValue, settings, environment));
  };

  const minutes = (v: number) => `${formatFixed(v, 1)} ${unitSymbol("min")}`;

  return (
    <div className="flex flex-col gap-4" data-testid="replay-screen">
      <Section title={t("replay.import.title")}>
        <div
          onDragOver={(e) => {
            e.preventDefault();
            setDragging(true);
          }}
          onDragLeave={() => setDragging(false)}
          onDrop={onDrop}
          className={`flex flex-col items-center gap-2 rounded-md border-2 border-dashed px-4 py-6 text-center ${
            dragging ? "border-accent bg-surface-2" : "border-line"
          }`}
          data-testid="replay-drop"
        >
          <Upload className="h-6 w-6 text-muted" aria-hidden="true" />
          <p className="text-sm text-fg">{t("replay.import.drop")}</p>
          <label className="inline-flex cursor-pointer items-center rounded-md border border-transparent bg-accent px-3 py-2 text-sm font-medium text-slate-950 hover:bg-accent-strong focus-within:ring-2 focus-within:ring-accent focus-within:ring-offset-2">
            {t("replay.import.choose")}
            <input
              type="file"
              accept={ACCEPTED}
              className="sr-only"
              onChange={(e) => {
                const file = e.target.files?.[0];
                e.target.value = "";
                void openFile(file);
              }}
              data-testid="replay-file"
            />
          </label>
          <p className="text-xs text-muted">{t("replay.import.local")}</p>
        </div>
        {problem ? (
          <p role="alert" className="mt-3 text-sm text-red-600 dark:text-red-400" data-testid="replay-problem">
            {problem}
          </p>
        ) : null}
        <div className="mt-3 flex flex-wrap items-end gap-3">
          <Select
            label={t("replay.settings.water")}
            value={waterType}
            onChange={(e) => setWaterType(e.target.value === "fresh" ? "fresh" : "salt")}
            options={[
              { value: "salt", label: t("replay.settings.salt") },
              { value: "fresh", label: t("replay.settings.fresh") },
            ]}
            data-testid="replay-water"
          />
          <TextField
            label={t("replay.settings.altitude")}
            unit={unitSymbol(depthUnit === "feet" ? "ft" : "m")}
            inputMode="decimal"
            value={altitudeText}
            onChange={(e) => setAltitudeText(e.target.value)}
            error={altitudeValid ? null : t("replay.settings.altitudeInvalid")}
            className="w-40"
            data-testid="replay-altitude"
          />
          <p className="pb-2.5 text-sm text-muted" data-testid="replay-gf">
            {t("replay.settings.gradientFactors", { low: settings.gfLow, high: settings.gfHigh })}
          </p>
        </div>
      </Section>

      {log && log.list.dives.length > 1 ? (
        <Section title={t("replay.dives.title", { file: log.name })} testId="replay-dives">
          <table className="w-full text-sm tabular-nums">
            <thead>
              <tr className="border-b border-line text-left text-muted">
                <th scope="col" className="py-1 pr-3 font-medium">
                  {t("replay.dives.number")}
                </th>
                <th scope="col" className="py-1 pr-3 font-medium">
                  {t("replay.dives.date")}
                </th>
                <th scope="col" className="py-1 pr-3 font-medium">
                  {t("replay.figures.maxDepth")}
                </th>
                <th scope="col" className="py-1 pr-3 font-medium">
                  {t("replay.figures.runtime")}
                </th>
                <th scope="col" className="py-1 font-medium">
                  <span className="sr-only">{t("replay.dives.choose")}</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {log.list.dives.map((d) => (
                <tr key={d.index} className="border-b border-line/60" data-testid={`replay-dive-${d.index}`}>
                  <td className="py-1 pr-3">{d.index}</td>
                  <td className="py-1 pr-3">{dateTimeText(d.dateTime)}</td>
                  <td className="py-1 pr-3">{d.isValid ? depthText(d.maxDepth, depthUnit) : "-"}</td>
                  <td className="py-1 pr-3">{d.isValid ? minutes(d.duration) : "-"}</td>
                  <td className="py-1">
                    {d.isValid ? (
                      <Button
                        size="sm"
                        variant={d.index === dive ? "primary" : "secondary"}
                        aria-pressed={d.index === dive}
                        onClick={() => chooseDive(d.index)}
                      >
                        {t("replay.dives.replay", { dive: d.index })}
                      </Button>
                    ) : (
                      <span className="text-red-600 dark:text-red-400">{message(d.errors[0])}</span>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </Section>
      ) : null}

      {replay && !replay.isValid ? (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400" data-testid="replay-dive-problem">
          {message(replay.errors[0])}
        </p>
      ) : null}

      {replay && replay.isValid ? (
        <>
          <Section title={diveName} testId="replay-result">
            <dl className="grid grid-cols-2 gap-2 sm:grid-cols-3 lg:grid-cols-5" data-testid="replay-figures">
              <Figure label={t("replay.figures.runtime")} value={minutes(replay.runtime)} testId="replay-runtime" />
              <Figure
                label={t("replay.figures.maxDepth")}
                value={depthText(replay.maxDepth, depthUnit)}
                testId="replay-max-depth"
              />
              <Figure
                label={t("replay.figures.avgDepth")}
                value={depthText(replay.avgDepth, depthUnit)}
                testId="replay-avg-depth"
              />
              <Figure label={t("replay.figures.decoTime")} value={minutes(replay.decoTime)} testId="replay-deco-time" />
              <Figure
                label={t("replay.figures.maxGf")}
                value={`${formatFixed(replay.maxGradientFactor, 0)} %`}
                testId="replay-max-gf"
              />
              <Figure
                label={t("replay.figures.surfacingGf")}
                value={`${formatFixed(replay.surfacingGradientFactor, 0)} %`}
                testId="replay-surfacing-gf"
              />
              <Figure
                label={t("replay.figures.maxPpo2")}
                value={`${formatFixed(replay.maxPpo2, 2)} ${unitSymbol("bar")}`}
                testId="replay-max-ppo2"
              />
              <Figure label={t("replay.figures.cns")} value={`${replay.cnsOxygenPercent} %`} testId="replay-cns" />
              <Figure label={t("replay.figures.otu")} value={String(replay.otuUnits)} testId="replay-otu" />
            </dl>
            <div className="mt-4">
              <LoggedProfileChart
                points={replay.points}
                gases={replay.gases}
                gasSwitches={replay.gasSwitches}
                violations={replay.ceilingViolations}
                depthUnit={depthUnit}
                overlay={compared ? { points: compared.result.profilePoints, label: compared.label } : undefined}
              />
            </div>
          </Section>

          <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
            <Section title={t("replay.violations.title")} testId="replay-violations">
              {replay.ceilingViolations.length === 0 ? (
                <p className="text-sm text-muted">{t("replay.violations.none")}</p>
              ) : (
                <ul className="flex flex-col gap-1 text-sm tabular-nums">
                  {replay.ceilingViolations.map((v, i) => (
                    <li key={i} className="text-red-700 dark:text-red-300">
                      {t("replay.violations.span", {
                        from: formatFixed(v.startTime, 1),
                        to: formatFixed(v.endTime, 1),
                        excess: depthText(v.maxExcess, depthUnit),
                        ceiling: depthText(v.deepestCeiling, depthUnit),
                      })}
                    </li>
                  ))}
                </ul>
              )}
            </Section>

            <Section title={t("replay.switches.title")} testId="replay-switches">
              {replay.gasSwitches.length === 0 ? (
                <p className="text-sm text-muted">{t("replay.switches.none")}</p>
              ) : (
                <ul className="flex flex-col gap-1 text-sm tabular-nums">
                  {replay.gasSwitches.map((s, i) => (
                    <li key={i}>
                      {t("replay.switches.row", {
                        time: formatFixed(s.time, 1),
                        depth: depthText(s.depth, depthUnit),
                        from: translateGasName(s.fromGasName),
                        to: translateGasName(s.toGasName),
                      })}
                    </li>
                  ))}
                </ul>
              )}
            </Section>

            <Section title={t("replay.tanks.title")} testId="replay-tanks">
              {replay.tanks.length === 0 ? (
                <p className="text-sm text-muted">{t("replay.tanks.none")}</p>
              ) : (
                <ul className="flex flex-col gap-1 text-sm tabular-nums">
                  {replay.tanks.map((tank) => (
                    <li key={tank.tankId} data-testid={`replay-tank-${tank.tankId}`}>
                      <span className="font-medium">{translateGasName(tank.gasName)}</span>
                      {": "}
                      {tank.startPressure !== undefined && tank.endPressure !== undefined
                        ? `${formatFixed(tank.startPressure, 0)} → ${formatFixed(tank.endPressure, 0)} ${unitSymbol("bar")}`
                        : t("replay.tanks.noPressures")}
                      {tank.usedLitres !== undefined
                        ? `, ${t("replay.tanks.used", { litres: formatFixed(tank.usedLitres, 0) })}`
                        : ""}
                    </li>
                  ))}
                </ul>
              )}
            </Section>

            <TissuePanel state={replay.finalTissueState} />
          </div>

          <Section title={t("replay.compare.title")} testId="replay-compare">
            <PlanPicker onPlan={setCompared} />
            {compared ? (
              <div className="mt-3 overflow-x-auto">
                <ComparisonTable plan={compared} replay={replay} depthUnit={depthUnit} />
              </div>
            ) : null}
          </Section>

          <Section title={t("replay.replan.title")} testId="replay-replan">
            <div className="flex flex-wrap items-end gap-3">
              <TextField
                label={t("replay.replan.minute")}
                unit={unitSymbol("min")}
                inputMode="numeric"
                value={minuteText === "" ? String(defaultMinute) : minuteText}
                onChange={(e) => setMinuteText(e.target.value)}
                error={
                  minuteValid ? null : t("replay.replan.minuteInvalid", { runtime: formatFixed(replay.runtime, 1) })
                }
                className="w-40"
                data-testid="replay-minute"
              />
              <Button onClick={runReplan} disabled={!minuteValid} data-testid="replay-replan-button">
                {t("replay.replan.run")}
              </Button>
              {onUseAsPreviousDive && replay.finalTissueState ? (
                <Button
                  variant="secondary"
                  onClick={() =>
                    onUseAsPreviousDive({
                      name: diveName,
                      finalTissueState: replay.finalTissueState!,
                      cnsOxygenPercent: replay.cnsOxygenPercent,
                      otuUnits: replay.otuUnits,
                      endedAt: endedAt(replay.dateTime, replay.runtime),
                    })
                  }
                  data-testid="replay-use-previous"
                >
                  {t("replay.replan.usePrevious")}
                </Button>
              ) : null}
            </div>
            {replan ? <ReplanSummary replan={replan} depthUnit={depthUnit} message={message} /> : null}
            {replan?.isValid && replan.input && onOpenReplan ? (
              <Button
                className="mt-3"
                variant="secondary"
                onClick={() =>
                  onOpenReplan({
                    input: replan.input!,
                    name: diveName,
                    minute: replan.minute,
                  })
                }
                data-testid="replay-open-planner"
              >
                {t("replay.replan.open")}
              </Button>
            ) : null}
          </Section>
        </>
      ) : null}

      {!log ? <p className="text-sm text-muted">{t("replay.empty")}</p> : null}
    </div>
  );
}

function ReplanSummary({
  replan,
  depthUnit,
  message,
}: {
  replan: LoggedDiveReplan;
  depthUnit: DepthUnit;
  message: (m: PlanMessage | undefined) => string;
}) {
  const { t } = useTranslation();
  const plan = replan.plan;
  if (!replan.isValid || !plan) {
    return (
      <p role="alert" className="mt-3 text-sm text-red-600 dark:text-red-400" data-testid="replay-replan-problem">
        {message(replan.errors[0])}
      </p>
    );
  }
  if (!plan.isValid) {
    return (
      <p role="alert" className="mt-3 text-sm text-red-600 dark:text-red-400" data-testid="replay-replan-problem">
        {message(plan.errors[0])}
      </p>
    );
  }
  return (
    <div className="mt-3 text-sm tabular-nums" data-testid="replay-replan-summary">
      <p>
        {t("replay.replan.summary", {
          minute: formatFixed(replan.minute, 0),
          depth: depthText(replan.depth, depthUnit),
          runtime: formatTrimmed(plan.totalRuntime),
          deco: formatTrimmed(plan.totalDecoTime, 1),
        })}
      </p>
      {plan.decoStops.length > 0 ? (
        <ul className="mt-1 flex flex-wrap gap-x-4 gap-y-1 text-muted">
          {plan.decoStops.map((s, i) => (
            <li key={i}>
              {t("replay.replan.stop", {
                depth: depthText(s.depth, depthUnit),
                minutes: formatFixed(s.duration, 1),
                gas: translateGasName(s.gasName),
              })}
            </li>
          ))}
        </ul>
      ) : (
        <p className="mt-1 text-muted">{t("replay.replan.noStops")}</p>
      )}
    </div>
  );
}

/** The tissues at the end of the dive: each compartment's inert gas pressure as a bar. */
function TissuePanel({ state }: { state: TissueState | undefined }) {
  const { t } = useTranslation();
  const title = t("replay.tissues.title");
  if (!state) return null;
  const loads = state.n2.map((n2, i) => n2 + (state.he[i] ?? 0));
  const top = Math.max(...loads, 0.0001);
  return (
    <Section title={title} testId="replay-tissues">
      <p className="mb-2 text-xs text-muted">{t("replay.tissues.hint")}</p>
      <div className="flex h-24 items-end gap-1" role="img" aria-label={title}>
        {loads.map((load, i) => (
          <div
            key={i}
            className="flex-1 rounded-t-sm bg-accent"
            style={{ height: `${Math.max(2, (load / top) * 100)}%` }}
            title={`${i + 1}: ${formatFixed(load, 2)} ${unitSymbol("bar")}`}
          />
        ))}
      </div>
      <div className="mt-1 flex justify-between text-xs text-muted">
        <span>{t("replay.tissues.fast")}</span>
        <span>{t("replay.tissues.slow")}</span>
      </div>
    </Section>
  );
}
