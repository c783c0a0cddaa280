import { useDeferredValue, useEffect, useMemo, useState } from "react";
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
import type { GasSwitch, PlanSegment, ProfilePoint, Tank } from "../engine/types";
import { currentTheme, onThemeChange, type Theme } from "../shell/theme";
import { depthUnitLabel, formatFixed, formatTrimmed, type DepthUnit } from "./display";
import { translateGasName } from "../i18n/gasNames";
import { LEVEL_TEXT, phaseColor, phaseNameKey, ppo2Level } from "./levels";
import { chartAxes, overlaySamples, sampleProfile, stopDepths, type ChartSample } from "./sampling";
import { unitSymbol } from "../i18n";

export type ChartVariant = "screen" | "report";

export interface ProfileChartProps {
  points: readonly ProfilePoint[];
  segments: readonly PlanSegment[];
  gasSwitches: readonly GasSwitch[];
  /** The tanks whose gases the plan breathes (to name and colour each gas by id). */
  tanks: readonly Tank[];
  depthUnit: DepthUnit;
  /** "report": fixed 720 × 220 drawing for the printable report, without read-out or legend. */
  variant?: ChartVariant;
  /** Another dive's profile drawn dashed over this one for comparison, named in the legend. */
  overlay?: { points: readonly ProfilePoint[]; label: string };
}

/** Phase band colours and their opacities on screen and in the report. */
const BANDS: Record<string, { color: string; screen: number; report: number }> = {
  descent: { color: "#1d4ed8", screen: 0.2, report: 0.15 },
  bottom: { color: "#059669", screen: 0.25, report: 0.2 },
  ascent: { color: "#7c3aed", screen: 0.15, report: 0.1 },
  deco_stop: { color: "#ea580c", screen: 0.3, report: 0.25 },
  safety_stop: { color: "#eab308", screen: 0.35, report: 0.3 },
  gas_switch: { color: "#0891b2", screen: 0.3, report: 0.25 },
};
const OTHER_BAND = { color: "#e2e8f0", screen: 0.1, report: 0.1 };

const LEGEND_PHASES: { type: string; swatch: string }[] = [
  { type: "descent", swatch: "rgba(29, 78, 216, 0.4)" },
  { type: "bottom", swatch: "rgba(5, 150, 105, 0.5)" },
  { type: "ascent", swatch: "rgba(124, 58, 237, 0.35)" },
  { type: "deco_stop", swatch: "rgba(234, 88, 12, 0.55)" },
  { type: "safety_stop", swatch: "rgba(234, 179, 8, 0.6)" },
  { type: "gas_switch", swatch: "rgba(8, 145, 178, 0.55)" },
];

export const PROFILE_COLOR = "#3b82f6";
export const CEILING_COLOR = "#ef4444";
export const SWITCH_COLOR = "#22c55e";

/** Grid and tick colours: as specified on light surfaces, lifted on the dark theme so they stay readable. */
export const SCREEN_INK: Record<Theme, { grid: string; tick: string; gridOpacity: number }> = {
  light: { grid: "#e2e8f0", tick: "#64748b", gridOpacity: 1 },
  dark: { grid: "#e2e8f0", tick: "#94a3b8", gridOpacity: 0.15 },
};

// Room above the plot for the gas-switch marks and the surface label of the depth axis.
export const SCREEN_TOP_MARGIN = 20;

export function useTheme(): Theme {
  const [theme, setTheme] = useState<Theme>(() => (typeof document === "undefined" ? "light" : currentTheme()));
  useEffect(() => {
    // A change between the first drawing and this subscription would otherwise be missed.
    setTheme(currentTheme());
    return onThemeChange(setTheme);
  }, []);
  return theme;
}

/** Below the grid: the phase bands are the chart's back layer. */
const BANDS_Z_INDEX = -150;

/**
 * One band per segment over the full depth range, drawn as plain rectangles in one layer (one
 * chart element per segment would make every redraw register dozens of them with the chart).
 */
function PhaseBands({ segments, variant }: { segments: readonly PlanSegment[]; variant: ChartVariant }) {
  const x = useXAxisScale();
  const plot = usePlotArea();
  if (!x || !plot) return null;
  const left = plot.x;
  const right = plot.x + plot.width;
  const at = (time: number) => Math.min(right, Math.max(left, x(time) ?? left));
  return (
    <ZIndexLayer zIndex={BANDS_Z_INDEX}>
      <g className="phase-bands">
        {segments.map((segment, i) => {
          const band = BANDS[segment.type] ?? OTHER_BAND;
          const x1 = at(segment.startTime);
          const x2 = at(segment.endTime);
          if (!(x2 > x1)) return null;
          return (
            <rect
              key={i}
              x={x1}
              y={plot.y}
              width={x2 - x1}
              height={plot.height}
              fill={band.color}
              fillOpacity={variant === "report" ? band.report : band.screen}
            />
          );
        })}
      </g>
    </ZIndexLayer>
  );
}

function ReadOut({ active, payload, unit }: TooltipContentProps & { unit: string }) {
  const { t } = useTranslation();
  const sample = payload?.[0]?.payload as ChartSample | undefined;
  if (!active || !sample) return null;
  const key = phaseNameKey(sample.phase);
  const row = "flex items-center justify-between gap-4";
  return (
    <div
      className="min-w-44 rounded-md border border-line bg-surface-1 px-3 py-2 text-xs text-fg shadow-lg tabular-nums"
      data-testid="chart-readout"
    >
      <div className="mb-1 flex items-center justify-between gap-3 font-semibold">
        <span>
          {formatTrimmed(sample.time, 1)} {unitSymbol("min")}
        </span>
        <span className="inline-flex items-center gap-1.5 font-medium">
          <span className="h-2 w-2 rounded-full" style={{ background: phaseColor(sample.phase) }} aria-hidden="true" />
          {key ? t(key) : sample.phase}
        </span>
      </div>
      <div className={row}>
        <span className="text-muted">{t("planChart.depth")}</span>
        <span>
          {sample.depth} {unit}
        </span>
      </div>
      <div className={row}>
        <span className="text-muted">{t("planChart.ppo2")}</span>
        <span className={LEVEL_TEXT[ppo2Level(sample.ppo2)]}>
          {formatFixed(sample.ppo2, 2)} {unitSymbol("bar")}
        </span>
      </div>
      <div className={row}>
        <span className="text-muted">{t("planChart.ceiling")}</span>
        <span>{sample.ceiling === 0 ? "-" : `${sample.ceiling} ${unit}`}</span>
      </div>
      <div className={row}>
        <span className="text-muted">
          {sample.setpoint !== undefined ? t("planChart.setpoint") : t("planChart.gas")}
        </span>
        <span className="inline-flex items-center gap-1.5">
          <span className="h-2 w-2 rounded-full" style={{ background: sample.gasColor }} aria-hidden="true" />
          {translateGasName(sample.gasName)}
        </span>
      </div>
      {sample.equivalentO2 !== undefined ? (
        <div className={row}>
          <span className="text-muted">{t("planChart.eqO2")}</span>
          <span>{Math.round(sample.equivalentO2)}%</span>
        </div>
      ) : null}
    </div>
  );
}

function Legend({ hasSwitches, overlayLabel }: { hasSwitches: boolean; overlayLabel?: string }) {
  const { t } = useTranslation();
  const item = "inline-flex items-center gap-1.5";
  return (
    <div className="mt-2 flex flex-wrap items-center gap-x-4 gap-y-1 text-xs text-muted" data-testid="chart-legend">
      <span className={item}>
        <span className="h-0.5 w-4" style={{ background: PROFILE_COLOR }} aria-hidden="true" />
        {t("planChart.diveProfile")}
      </span>
      {overlayLabel ? (
        <span className={item} data-testid="chart-overlay-legend">
          <span className="w-4 border-t-2 border-dashed border-current" aria-hidden="true" />
          {overlayLabel}
        </span>
      ) : null}
      <span className={item}>
        <span className="h-3 w-3 rounded-sm" style={{ background: CEILING_COLOR }} aria-hidden="true" />
        {t("planChart.ceiling")}
      </span>
      {hasSwitches ? (
        <span className={item}>
          <span className="h-0.5 w-4" style={{ background: SWITCH_COLOR }} aria-hidden="true" />
          {t("planChart.gasSwitch")}
        </span>
      ) : null}
      <span className="font-medium text-fg">{t("planChart.phases")}:</span>
      {LEGEND_PHASES.map(({ type, swatch }) => (
        <span key={type} className={item}>
          <span className="h-3 w-3 rounded-sm" style={{ background: swatch }} aria-hidden="true" />
          {t(`planChart.phase.${type}`)}
        </span>
      ))}
    </div>
  );
}

/**
 * Depth against time for a computed plan: phase bands, the profile, gas switches and the
 * decompression ceiling. Draws nothing at all for an empty profile.
 */
export function ProfileChart(props: ProfileChartProps) {
  // On screen the chart follows a new plan in a background render, so the figures and the table
  // of an edit show at once; the report draws exactly what it is given.
  const deferred = useDeferredValue(props);
  const {
    points,
    segments,
    gasSwitches,
    tanks,
    depthUnit,
    variant = "screen",
    overlay,
  } = props.variant === "report" ? props : deferred;
  const { t } = useTranslation();
  const theme = useTheme();
  const samples = useMemo(
    () => sampleProfile(points, segments, tanks, depthUnit),
    [points, segments, tanks, depthUnit],
  );
  const overlayPoints = overlay?.points;
  const overlayData = useMemo(
    () => (overlayPoints ? overlaySamples(overlayPoints, depthUnit) : []),
    [overlayPoints, depthUnit],
  );
  const gradientId = useMemo(() => `vz-depth-${Math.random().toString(36).slice(2)}`, []);
  const report = variant === "report";
  // The drawing is kept while its inputs stay the same, so other updates of the screen skip it.
  const chart = useMemo(() => {
    const { timeMax, depthMax, timeTicks, depthTicks, stopLines } = chartAxes(
      overlayData.length > 0 ? [...samples, ...overlayData] : samples,
      depthUnit,
      stopDepths(segments, depthUnit),
    );
    const unit = depthUnitLabel(depthUnit);
    const ink = report ? { grid: "#d1d5db", tick: "#4b5563", gridOpacity: 1 } : SCREEN_INK[theme];
    const tick = { fontSize: report ? 9 : 11, fill: ink.tick };

    return (
      <ComposedChart
        data={samples}
        margin={
          report ? { top: 5, right: 10, left: 0, bottom: 5 } : { top: SCREEN_TOP_MARGIN, right: 5, left: 0, bottom: 5 }
        }
        width={report ? 720 : undefined}
        height={report ? 220 : undefined}
        accessibilityLayer={!report}
      >
        <defs>
          <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
            <stop offset="5%" stopColor={PROFILE_COLOR} stopOpacity={report ? 0.6 : 0.8} />
            <stop offset="95%" stopColor={PROFILE_COLOR} stopOpacity={report ? 0.15 : 0.2} />
          </linearGradient>
        </defs>
        <CartesianGrid
          strokeDasharray="3 3"
          stroke={ink.grid}
          strokeOpacity={ink.gridOpacity}
          horizontalValues={depthTicks}
          verticalValues={timeTicks}
        />
        {stopLines.length > 0 ? (
          // Every stop depth of the plan sits on a line: the stops between labelled ticks get a finer one.
          <CartesianGrid
            vertical={false}
            strokeDasharray="1 3"
            stroke={ink.grid}
            strokeOpacity={ink.gridOpacity}
            horizontalValues={stopLines}
          />
        ) : null}
        <XAxis
          type="number"
          dataKey="time"
          domain={[0, timeMax]}
          ticks={timeTicks}
          allowDataOverflow
          tick={tick}
          tickFormatter={(v: number) => (report ? `${v}` : `${v} ${unitSymbol("min")}`)}
          stroke={ink.tick}
          interval="preserveStartEnd"
          label={
            report
              ? { value: unitSymbol("min"), position: "insideBottomRight", offset: 5, fontSize: 9, fill: ink.tick }
              : undefined
          }
        />
        <YAxis
          type="number"
          dataKey="depth"
          reversed
          domain={[0, depthMax]}
          ticks={depthTicks}
          allowDataOverflow
          width={report ? 35 : 50}
          tick={tick}
          tickFormatter={(v: number) => (report ? `${v}` : `${v} ${unit}`)}
          stroke={ink.tick}
          interval="preserveStartEnd"
          label={
            report ? { value: unit, position: "insideTopLeft", offset: 5, fontSize: 9, fill: ink.tick } : undefined
          }
        />
        <PhaseBands segments={segments} variant={variant} />
        <Area
          type="linear"
          dataKey="depth"
          stroke={PROFILE_COLOR}
          strokeWidth={report ? 1.5 : 2}
          fill={`url(#${gradientId})`}
          fillOpacity={0.6}
          isAnimationActive={false}
          dot={false}
          activeDot={report ? false : { r: 4, fill: PROFILE_COLOR, stroke: "#ffffff" }}
        />
        {overlayData.length > 0 ? (
          <Line
            data={overlayData}
            dataKey="depth"
            type="linear"
            className="profile-overlay"
            stroke={ink.tick}
            strokeWidth={report ? 1 : 1.5}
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
            strokeWidth={report ? 1.5 : 2}
            ifOverflow="hidden"
            label={report ? undefined : { value: "⟳", position: "top", fill: SWITCH_COLOR, fontSize: 14 }}
          />
        ))}
        <Area
          type="monotone"
          dataKey="ceiling"
          stroke="none"
          fill={CEILING_COLOR}
          fillOpacity={report ? 0.8 : 1}
          isAnimationActive={false}
          dot={false}
          activeDot={false}
        />
        {report ? null : (
          <Tooltip
            content={(props: TooltipContentProps) => <ReadOut {...props} unit={unit} />}
            cursor={{ stroke: ink.tick, strokeDasharray: "3 3" }}
            isAnimationActive={false}
          />
        )}
      </ComposedChart>
    );
  }, [samples, overlayData, segments, gasSwitches, depthUnit, report, theme, t, gradientId]);
  if (samples.length === 0) return null;

  if (report) {
    return (
      <div className="profile-chart-report" data-testid="profile-chart" data-variant="report">
        {chart}
      </div>
    );
  }
  return (
    <div
      className="relative [&_.recharts-surface:focus-visible]:rounded-sm [&_.recharts-surface:focus-visible]:outline-2 [&_.recharts-surface:focus-visible]:outline-offset-2 [&_.recharts-surface:focus-visible]:outline-accent [&_.recharts-surface:focus]:outline-none"
      data-testid="profile-chart"
      data-variant="screen"
    >
      <div className="sr-only">{t("planChart.readoutHint")}</div>
      <ResponsiveContainer width="100%" height={320}>
        {chart}
      </ResponsiveContainer>
      <Legend hasSwitches={gasSwitches.length > 0} overlayLabel={overlayData.length > 0 ? overlay?.label : undefined} />
    </div>
  );
}
