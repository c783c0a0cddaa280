import { useId, useMemo, useRef } from "react";
import { useTranslation } from "react-i18next";
import type { CeilingViolation, GasSwitch, LoggedGas, ProfilePoint, ReplayPoint } from "../engine/types";
import { unitSymbol } from "../i18n";
import { translateGasName } from "../i18n/gasNames";
import { depthUnitLabel, formatFixed, formatTrimmed, type DepthUnit } from "./display";
import { LEVEL_TEXT, ppo2Level } from "./levels";
import { loggedProfile, type LoggedChartSample } from "./logged";
import {
  CEILING_COLOR,
  PROFILE_COLOR,
  SCREEN_DEPTH_AXIS_WIDTH,
  SCREEN_HEIGHT,
  SCREEN_INK,
  SCREEN_MARGINS,
  SURFACE_CLASS,
  SWITCH_COLOR,
  useTheme,
} from "./ProfileChart";
import { chartAxes, overlaySamples } from "./sampling";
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
} from "./layers";
import { axisLabels, plotFrame, plotScale } from "./plot";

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
/** A moment of broken ceiling is marked at least this wide, in pixels. */
const MIN_MARK_WIDTH = 3;
const NO_STOP_LINES: number[] = [];

function ReadOut({ sample, unit }: { sample: LoggedChartSample; unit: string }) {
  const { t } = useTranslation();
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
  const [measured, host] = useWidth();
  const surface = useRef<SVGSVGElement>(null);
  const width = size?.width ?? measured;
  const height = size?.height ?? SCREEN_HEIGHT;
  const gradientId = `vz-logged-${useId()}`;
  const hintId = useId();
  const profile = useMemo(() => loggedProfile(points, gases, depthUnit), [points, gases, depthUnit]);
  const overlayPoints = overlay?.points;
  const overlayData = useMemo(
    () => (overlayPoints ? overlaySamples(overlayPoints, depthUnit) : []),
    [overlayPoints, depthUnit],
  );
  const { samples, lines } = profile;
  const axes = useMemo(
    () => chartAxes(overlayData.length > 0 ? [...samples, ...overlayData] : samples, depthUnit),
    [samples, overlayData, depthUnit],
  );
  const scale = useMemo(
    () => plotScale(plotFrame(width, height, SCREEN_MARGINS, SCREEN_DEPTH_AXIS_WIDTH), axes.timeMax, axes.depthMax),
    [width, height, axes.timeMax, axes.depthMax],
  );
  const unit = depthUnitLabel(depthUnit);
  const minutes = unitSymbol("min");
  const labels = useMemo(
    () =>
      axisLabels(
        scale,
        axes.timeTicks,
        axes.depthTicks,
        (v) => `${v} ${minutes}`,
        (v) => `${v} ${unit}`,
        11,
      ),
    [scale, axes.timeTicks, axes.depthTicks, minutes, unit],
  );
  const depthLine = useMemo(() => samples.map((s) => ({ x: scale.x(s.time), y: scale.y(s.depth) })), [samples, scale]);
  const ceilingLine = useMemo(
    () => samples.map((s) => ({ x: scale.x(s.time), y: scale.y(s.ceiling) })),
    [samples, scale],
  );
  // Each gas's stretch of the profile: the points breathed on it (and the one where it ends), with
  // a gap everywhere else.
  const gasLines = useMemo(
    () =>
      lines.map((line) => ({
        line,
        points: samples.map((s) => {
          const depth = s[line.key];
          return { x: scale.x(s.time), y: depth === undefined ? Number.NaN : scale.y(depth) };
        }),
      })),
    [lines, samples, scale],
  );
  const overlayLine = useMemo(
    () => overlayData.map((s) => ({ x: scale.x(s.time), y: scale.y(s.depth) })),
    [overlayData, scale],
  );
  const bands = useMemo(
    () => violations.map((v): Band => ({ start: v.startTime, end: v.endTime, color: VIOLATION_COLOR, opacity: 0.22 })),
    [violations],
  );
  const switchTimes = useMemo(() => gasSwitches.map((s) => s.time), [gasSwitches]);
  if (samples.length === 0) return null;

  const ink = SCREEN_INK[theme];
  const surfaceTop = scale.y(0);
  const drawing =
    width > 0 ? (
      <svg
        ref={surface}
        width={width}
        height={height}
        viewBox={`0 0 ${width} ${height}`}
        className={SURFACE_CLASS}
        role="application"
        tabIndex={0}
        aria-labelledby={hintId}
      >
        <defs>
          <linearGradient id={gradientId} x1="0" y1="0" x2="0" y2="1">
            <stop offset="5%" stopColor={PROFILE_COLOR} stopOpacity={0.35} />
            <stop offset="95%" stopColor={PROFILE_COLOR} stopOpacity={0.08} />
          </linearGradient>
        </defs>
        <BandsLayer scale={scale} bands={bands} className="ceiling-violations" minWidth={MIN_MARK_WIDTH} />
        <GridLayer
          scale={scale}
          timeTicks={axes.timeTicks}
          depthTicks={axes.depthTicks}
          stopLines={NO_STOP_LINES}
          ink={ink}
        />
        <AreaLayer
          className="logged-depth"
          points={depthLine}
          base={surfaceTop}
          fill={`url(#${gradientId})`}
          fillOpacity={0.6}
        />
        <AreaLayer
          className="logged-ceiling"
          points={ceilingLine}
          base={surfaceTop}
          fill={CEILING_COLOR}
          fillOpacity={0.85}
        />
        {gasLines.map(({ line, points: drawn }) => (
          <LineLayer key={line.key} className="logged-gas-line" points={drawn} stroke={line.color} strokeWidth={2.5} />
        ))}
        {overlayLine.length > 0 ? (
          <LineLayer className="profile-overlay" points={overlayLine} stroke={ink.tick} strokeWidth={1.5} dash="5 4" />
        ) : null}
        <SwitchLayer scale={scale} times={switchTimes} color={SWITCH_COLOR} strokeWidth={2} marked />
        <AxesLayer scale={scale} timeLabels={labels.time} depthLabels={labels.depth} ink={ink} fontSize={11} />
      </svg>
    ) : null;

  const item = "inline-flex items-center gap-1.5";
  return (
    <div ref={size ? undefined : host} className="relative" data-testid="logged-profile-chart">
      <div className="sr-only" id={hintId}>
        {t("replay.chart.readoutHint")}
      </div>
      <div className="relative" style={{ height }}>
        {drawing}
        {drawing ? (
          <ReadOutLayer surface={surface} scale={scale} samples={samples} ink={ink} dotColor={PROFILE_COLOR}>
            {(sample) => <ReadOut sample={sample} unit={unit} />}
          </ReadOutLayer>
        ) : null}
      </div>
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
