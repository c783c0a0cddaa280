import { useEffect, useId, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { GasSwitch, PlanSegment, ProfilePoint, Tank } from "../engine/types";
import { currentTheme, onThemeChange, type Theme } from "../shell/theme";
import { depthUnitLabel, formatFixed, formatTrimmed, type DepthUnit } from "./display";
import { translateGasName } from "../i18n/gasNames";
import { LEVEL_TEXT, phaseColor, phaseNameKey, ppo2Level } from "./levels";
import { chartAxes, overlaySamples, sampleProfile, stopDepths, type ChartSample } from "./sampling";
import { unitSymbol } from "../i18n";
import {
  AreaLayer,
  AxesLayer,
  BandsLayer,
  GridLayer,
  LineLayer,
  ReadOutLayer,
  SwitchLayer,
  useWidth,
  type Band,
  type ChartInk,
} from "./layers";
import { axisLabels, plotFrame, plotScale, type Margins } from "./plot";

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
export const SCREEN_INK: Record<Theme, ChartInk> = {
  light: { grid: "#e2e8f0", tick: "#64748b", gridOpacity: 1 },
  dark: { grid: "#e2e8f0", tick: "#94a3b8", gridOpacity: 0.15 },
};
const REPORT_INK: ChartInk = { grid: "#d1d5db", tick: "#4b5563", gridOpacity: 1 };

// Room above the plot for the gas-switch marks and the surface label of the depth axis.
export const SCREEN_TOP_MARGIN = 20;
export const SCREEN_HEIGHT = 320;
export const SCREEN_MARGINS: Margins = { top: SCREEN_TOP_MARGIN, right: 5, bottom: 5, left: 0 };
export const SCREEN_DEPTH_AXIS_WIDTH = 50;
const REPORT_SIZE = { width: 720, height: 220 };
const REPORT_MARGINS: Margins = { top: 5, right: 10, bottom: 5, left: 0 };
const REPORT_DEPTH_AXIS_WIDTH = 35;

/** Focus ring of a chart's drawing, which takes the focus for reading it by keyboard. */
export const SURFACE_CLASS =
  "block rounded-sm focus:outline-none focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent";

export function useTheme(): Theme {
  const [theme, setTheme] = useState<Theme>(() => (typeof document === "undefined" ? "light" : currentTheme()));
  useEffect(() => {
    // A change between the first drawing and this subscription would otherwise be missed.
    setTheme(currentTheme());
    return onThemeChange(setTheme);
  }, []);
  return theme;
}

function ReadOut({ sample, unit }: { sample: ChartSample; unit: string }) {
  const { t } = useTranslation();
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
export function ProfileChart({
  points,
  segments,
  gasSwitches,
  tanks,
  depthUnit,
  variant = "screen",
  overlay,
}: ProfileChartProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const report = variant === "report";
  const [measured, host] = useWidth();
  const surface = useRef<SVGSVGElement>(null);
  const width = report ? REPORT_SIZE.width : measured;
  const height = report ? REPORT_SIZE.height : SCREEN_HEIGHT;
  const gradientId = `vz-depth-${useId()}`;
  const hintId = useId();

  const samples = useMemo(
    () => sampleProfile(points, segments, tanks, depthUnit),
    [points, segments, tanks, depthUnit],
  );
  const overlayPoints = overlay?.points;
  const overlayData = useMemo(
    () => (overlayPoints ? overlaySamples(overlayPoints, depthUnit) : []),
    [overlayPoints, depthUnit],
  );
  const axes = useMemo(
    () =>
      chartAxes(
        overlayData.length > 0 ? [...samples, ...overlayData] : samples,
        depthUnit,
        stopDepths(segments, depthUnit),
      ),
    [samples, overlayData, segments, depthUnit],
  );
  const scale = useMemo(
    () =>
      plotScale(
        plotFrame(
          width,
          height,
          report ? REPORT_MARGINS : SCREEN_MARGINS,
          report ? REPORT_DEPTH_AXIS_WIDTH : SCREEN_DEPTH_AXIS_WIDTH,
        ),
        axes.timeMax,
        axes.depthMax,
      ),
    [width, height, report, axes.timeMax, axes.depthMax],
  );
  const unit = depthUnitLabel(depthUnit);
  const minutes = unitSymbol("min");
  const fontSize = report ? 9 : 11;
  const labels = useMemo(
    () =>
      axisLabels(
        scale,
        axes.timeTicks,
        axes.depthTicks,
        (v) => (report ? `${v}` : `${v} ${minutes}`),
        (v) => (report ? `${v}` : `${v} ${unit}`),
        fontSize,
      ),
    [scale, axes.timeTicks, axes.depthTicks, report, minutes, unit, fontSize],
  );
  const depthLine = useMemo(() => samples.map((s) => ({ x: scale.x(s.time), y: scale.y(s.depth) })), [samples, scale]);
  const ceilingLine = useMemo(
    () => samples.map((s) => ({ x: scale.x(s.time), y: scale.y(s.ceiling) })),
    [samples, scale],
  );
  const overlayLine = useMemo(
    () => overlayData.map((s) => ({ x: scale.x(s.time), y: scale.y(s.depth) })),
    [overlayData, scale],
  );
  const bands = useMemo(
    () =>
      segments.map((segment): Band => {
        const band = BANDS[segment.type] ?? OTHER_BAND;
        return {
          start: segment.startTime,
          end: segment.endTime,
          color: band.color,
          opacity: report ? band.report : band.screen,
        };
      }),
    [segments, report],
  );
  const switchTimes = useMemo(() => gasSwitches.map((s) => s.time), [gasSwitches]);
  if (samples.length === 0) return null;

  const ink = report ? REPORT_INK : SCREEN_INK[theme];
  const surfaceTop = scale.y(0);
  const drawing =
    width > 0 ? (
      <svg
        ref={surface}
        width={width}
        height={height}
        viewBox={`0 0 ${width} ${height}`}
        className={report ? "block" : SURFACE_CLASS}
        role={report ? undefined : "application"}
        tabIndex={report ? undefined : 0}
        aria-labelledby={report ? undefined : hintId}
      >
        <defs>
          <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
            <stop offset="5%" stopColor={PROFILE_COLOR} stopOpacity={report ? 0.6 : 0.8} />
            <stop offset="95%" stopColor={PROFILE_COLOR} stopOpacity={report ? 0.15 : 0.2} />
          </linearGradient>
        </defs>
        <BandsLayer scale={scale} bands={bands} className="phase-bands" />
        <GridLayer
          scale={scale}
          timeTicks={axes.timeTicks}
          depthTicks={axes.depthTicks}
          stopLines={axes.stopLines}
          ink={ink}
        />
        <AreaLayer
          className="profile-depth"
          points={depthLine}
          base={surfaceTop}
          fill={`url(#${gradientId})`}
          fillOpacity={0.6}
          stroke={PROFILE_COLOR}
          strokeWidth={report ? 1.5 : 2}
        />
        <AreaLayer
          className="profile-ceiling"
          points={ceilingLine}
          base={surfaceTop}
          smooth
          fill={CEILING_COLOR}
          fillOpacity={report ? 0.8 : 1}
        />
        {overlayLine.length > 0 ? (
          <LineLayer
            className="profile-overlay"
            points={overlayLine}
            stroke={ink.tick}
            strokeWidth={report ? 1 : 1.5}
            dash="5 4"
          />
        ) : null}
        <SwitchLayer
          scale={scale}
          times={switchTimes}
          color={SWITCH_COLOR}
          strokeWidth={report ? 1.5 : 2}
          marked={!report}
        />
        <AxesLayer
          scale={scale}
          timeLabels={labels.time}
          depthLabels={labels.depth}
          ink={ink}
          fontSize={fontSize}
          timeTitle={report ? minutes : undefined}
          depthTitle={report ? unit : undefined}
        />
      </svg>
    ) : null;

  if (report) {
    return (
      <div className="profile-chart-report" data-testid="profile-chart" data-variant="report">
        {drawing}
      </div>
    );
  }
  return (
    <div ref={host} className="relative" data-testid="profile-chart" data-variant="screen">
      <div className="sr-only" id={hintId}>
        {t("planChart.readoutHint")}
      </div>
      <div className="relative" style={{ height }}>
        {drawing}
        {drawing ? (
          <ReadOutLayer surface={surface} scale={scale} samples={samples} ink={ink} dotColor={PROFILE_COLOR}>
            {(sample) => <ReadOut sample={sample} unit={unit} />}
          </ReadOutLayer>
        ) : null}
      </div>
      <Legend hasSwitches={gasSwitches.length > 0} overlayLabel={overlayData.length > 0 ? overlay?.label : undefined} />
    </div>
  );
}
