import { useMemo } from "react";
import {
  Area,
  CartesianGrid,
  ComposedChart,
  Line,
  ReferenceLine,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
  ZIndexLayer,
  usePlotArea,
  useXAxisScale,
  type TooltipContentProps,
} from "recharts";
import { useTranslation } from "react-i18next";
import type { CeilingViolation, GasSwitch, LoggedGas, ProfilePoint, ReplayPoint } from "../engine/types";
import { unitSymbol } from "../i18n";
import { translateGasName } from "../i18n/gasNames";
import { depthUnitLabel, formatFixed, formatTrimmed, type DepthUnit } from "./display";
import { LEVEL_TEXT, ppo2Level } from "./levels";
import { loggedProfile, type LoggedChartSample } from "./logged";
import { CEILING_COLOR, PROFILE_COLOR, SCREEN_INK, SCREEN_TOP_MARGIN, SWITCH_COLOR, useTheme } from "./ProfileChart";
import { chartAxes, overlaySamples } from "./sampling";

export interface LoggedProfileChartProps {
  /** The replay's points, in time order. */
  points: readonly ReplayPoint[];
  gases: readonly LoggedGas[];
  gasSwitches: readonly GasSwitch[];
  violations: readonly CeilingViolation[];
  depthUnit: DepthUnit;
  /** A plan's profile drawn dashed over the logged one, named in the legend. */
  overlay?: { points: readonly ProfilePoint[]; label: string };
  /** A fixed drawing size instead of the container's width. */
  size?: { width: number; height: number };
}

const VIOLATION_COLOR = "#dc2626";
const VIOLATIONS_Z_INDEX = -150;
/** A moment of broken ceiling is marked at least this wide, in pixels. */
const MIN_MARK_WIDTH = 3;

/** A red band over each time the diver was above the ceiling, behind the grid. */
function ViolationBands({ violations }: { violations: readonly CeilingViolation[] }) {
  const x = useXAxisScale();
  const plot = usePlotArea();
  if (!x || !plot || violations.length === 0) return null;
  const left = plot.x;
  const right = plot.x + plot.width;
  const at = (time: number) => Math.min(right, Math.max(left, x(time) ?? left));
  return (
    <ZIndexLayer zIndex={VIOLATIONS_Z_INDEX}>
      <g className="ceiling-violations">
        {violations.map((v, i) => {
          const x1 = at(v.startTime);
          const width = Math.max(MIN_MARK_WIDTH, at(v.endTime) - x1);
          return (
            <rect
              key={i}
              x={Math.min(x1, right - width)}
              y={plot.y}
              width={width}
              height={plot.height}
              fill={VIOLATION_COLOR}
              fillOpacity={0.22}
            />
          );
        })}
      </g>
    </ZIndexLayer>
  );
}

function ReadOut({ active, payload, unit }: TooltipContentProps & { unit: string }) {
  const { t } = useTranslation();
  const sample = payload?.find((p) => (p.payload as LoggedChartSample | undefined)?.gasName !== undefined)?.payload as
    LoggedChartSample | undefined;
  if (!active || !sample) return null;
  const row = "flex items-center justify-between gap-4";
  return (
    <div
      className="min-w-44 rounded-md border border-line bg-surface-1 px-3 py-2 text-xs text-fg shadow-lg tabular-nums"
      data-testid="chart-readout"
    >
      <div className="mb-1 font-semibold">
        {formatTrimmed(sample.time, 1)} {unitSymbol("min")}
      </div>
      <div className={row}>
        <span className="text-muted">{t("planChart.depth")}</span>
        <span>
          {formatTrimmed(sample.depth, 1)} {unit}
        </span>
      </div>
      <div className={row}>
        <span className="text-muted">{t("planChart.ceiling")}</span>
        <span className={sample.violated ? LEVEL_TEXT.danger : ""}>
          {sample.ceiling === 0 ? "-" : `${formatTrimmed(sample.ceiling, 1)} ${unit}`}
        </span>
      </div>
      <div className={row}>
        <span className="text-muted">{t("replay.chart.gradientFactor")}</span>
        <span>{formatFixed(sample.gradientFactor, 0)} %</span>
      </div>
      <div className={row}>
        <span className="text-muted">{t("planChart.ppo2")}</span>
        <span className={LEVEL_TEXT[ppo2Level(sample.ppo2)]}>
          {formatFixed(sample.ppo2, 2)} {unitSymbol("bar")}
        </span>
      </div>
      <div className={row}>
        <span className="text-muted">{t("planChart.gas")}</span>
        <span className="inline-flex items-center gap-1.5">
          <span className="h-2 w-2 rounded-full" style={{ background: sample.gasColor }} aria-hidden="true" />
          {translateGasName(sample.gasName)}
        </span>
      </div>
      {sample.violated ? <div className={`mt-1 ${LEVEL_TEXT.danger}`}>{t("replay.chart.violated")}</div> : null}
    </div>
  );
}

/**
 * Depth against time for a logged dive replayed through the model: the depth in each gas's colour,
 * the model's ceiling, every time the ceiling was broken marked red, the log's gas switches, and a
 * plan's profile dashed over it when one is compared. Draws nothing for an empty log.
 */
export function LoggedProfileChart({
  points,
  gases,
  gasSwitches,
  violations,
  depthUnit,
  overlay,
  size,
}: LoggedProfileChartProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const profile = useMemo(() => loggedProfile(points, gases, depthUnit), [points, gases, depthUnit]);
  const overlayPoints = overlay?.points;
  const overlayData = useMemo(
    () => (overlayPoints ? overlaySamples(overlayPoints, depthUnit) : []),
    [overlayPoints, depthUnit],
  );
  const gradientId = useMemo(() => `vz-logged-${Math.random().toString(36).slice(2)}`, []);
  const unit = depthUnitLabel(depthUnit);
  const chart = useMemo(() => {
    const { samples, lines } = profile;
    const { timeMax, depthMax, timeTicks, depthTicks } = chartAxes(
      overlayData.length > 0 ? [...samples, ...overlayData] : samples,
      depthUnit,
    );
    const ink = SCREEN_INK[theme];
    const tick = { fontSize: 11, fill: ink.tick };
    return (
      <ComposedChart
        data={samples}
        margin={{ top: SCREEN_TOP_MARGIN, right: 5, left: 0, bottom: 5 }}
        width={size?.width}
        height={size?.height}
        accessibilityLayer
      >
        <defs>
          <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
            <stop offset="5%" stopColor={PROFILE_COLOR} stopOpacity={0.35} />
            <stop offset="95%" stopColor={PROFILE_COLOR} stopOpacity={0.08} />
          </linearGradient>
        </defs>
        <CartesianGrid
          strokeDasharray="3 3"
          stroke={ink.grid}
          strokeOpacity={ink.gridOpacity}
          horizontalValues={depthTicks}
          verticalValues={timeTicks}
        />
        <XAxis
          type="number"
          dataKey="time"
          domain={[0, timeMax]}
          ticks={timeTicks}
          allowDataOverflow
          tick={tick}
          tickFormatter={(v: number) => `${v} ${unitSymbol("min")}`}
          stroke={ink.tick}
          interval="preserveStartEnd"
        />
        <YAxis
          type="number"
          dataKey="depth"
          reversed
          domain={[0, depthMax]}
          ticks={depthTicks}
          allowDataOverflow
          width={50}
          tick={tick}
          tickFormatter={(v: number) => `${v} ${unit}`}
          stroke={ink.tick}
          interval="preserveStartEnd"
        />
        <ViolationBands violations={violations} />
        <Area
          type="linear"
          dataKey="depth"
          stroke="none"
          fill={`url(#${gradientId})`}
          isAnimationActive={false}
          dot={false}
          activeDot={{ r: 4, fill: PROFILE_COLOR, stroke: "#ffffff" }}
        />
        {lines.map((line) => (
          <Line
            key={line.key}
            dataKey={line.key}
            type="linear"
            className="logged-gas-line"
            stroke={line.color}
            strokeWidth={2.5}
            dot={false}
            activeDot={false}
            tooltipType="none"
            isAnimationActive={false}
          />
        ))}
        {overlayData.length > 0 ? (
          <Line
            data={overlayData}
            dataKey="depth"
            type="linear"
            className="profile-overlay"
            stroke={ink.tick}
            strokeWidth={1.5}
            strokeDasharray="5 4"
            dot={false}
            activeDot={false}
            tooltipType="none"
            isAnimationActive={false}
          />
        ) : null}
        {gasSwitches.map((gasSwitch, i) => (
          <ReferenceLine
            key={`switch-${i}`}
            x={gasSwitch.time}
            stroke={SWITCH_COLOR}
            strokeWidth={2}
            ifOverflow="hidden"
            label={{ value: "⟳", position: "top", fill: SWITCH_COLOR, fontSize: 14 }}
          />
        ))}
        <Area
          type="linear"
          dataKey="ceiling"
          stroke="none"
          fill={CEILING_COLOR}
          fillOpacity={0.85}
          isAnimationActive={false}
          dot={false}
          activeDot={false}
        />
        <Tooltip
          content={(props: TooltipContentProps) => <ReadOut {...props} unit={unit} />}
          cursor={{ stroke: ink.tick, strokeDasharray: "3 3" }}
          isAnimationActive={false}
        />
      </ComposedChart>
    );
  }, [profile, overlayData, violations, gasSwitches, depthUnit, theme, gradientId, unit, size]);
  if (profile.samples.length === 0) return null;

  const item = "inline-flex items-center gap-1.5";
  return (
    <div
      className="relative [&_.recharts-surface:focus-visible]:rounded-sm [&_.recharts-surface:focus-visible]:outline-2 [&_.recharts-surface:focus-visible]:outline-offset-2 [&_.recharts-surface:focus-visible]:outline-accent [&_.recharts-surface:focus]:outline-none"
      data-testid="logged-profile-chart"
    >
      <div className="sr-only">{t("replay.chart.readoutHint")}</div>
      {size ? (
        chart
      ) : (
        <ResponsiveContainer width="100%" height={320}>
          {chart}
        </ResponsiveContainer>
      )}
      <div className="mt-2 flex flex-wrap items-center gap-x-4 gap-y-1 text-xs text-muted" data-testid="chart-legend">
        {profile.lines.map((line) => (
          <span key={line.key} className={item}>
            <span className="h-0.5 w-4" style={{ background: line.color }} aria-hidden="true" />
            {translateGasName(line.name)}
          </span>
        ))}
        {overlayData.length > 0 && overlay ? (
          <span className={item} data-testid="chart-overlay-legend">
            <span className="w-4 border-t-2 border-dashed border-current" aria-hidden="true" />
            {overlay.label}
          </span>
        ) : null}
        <span className={item}>
          <span className="h-3 w-3 rounded-sm" style={{ background: CEILING_COLOR }} aria-hidden="true" />
          {t("planChart.ceiling")}
        </span>
        {violations.length > 0 ? (
          <span className={item}>
            <span
              className="h-3 w-3 rounded-sm"
              style={{ background: VIOLATION_COLOR, opacity: 0.4 }}
              aria-hidden="true"
            />
            {t("replay.chart.violated")}
          </span>
        ) : null}
        {gasSwitches.length > 0 ? (
          <span className={item}>
            <span className="h-0.5 w-4" style={{ background: SWITCH_COLOR }} aria-hidden="true" />
            {t("planChart.gasSwitch")}
          </span>
        ) : null}
      </div>
    </div>
  );
}
