// The profile chart's axes: round steps on both, the depth axis ending on a tick just past the
// deepest point, and a grid line at every stop depth of the plan. The screen chart, its report
// variant and the contingency overlay all take their axes from `chartScale`.
import type { DepthUnit } from "./display";

export interface AxisScale {
  /** The axis end, itself a tick. */
  max: number;
  /** Labelled ticks from 0 to `max` in equal steps. */
  ticks: number[];
}

export interface ChartScale {
  time: AxisScale;
  depth: AxisScale;
  /** Depths of the plan's stops that fall between the labelled depth ticks, drawn as minor grid lines. */
  stopLines: number[];
}

/** Depth steps by unit: the finer one for dives down to the limit, the coarser one beyond it. */
const DEPTH_STEPS: Record<DepthUnit, { fine: number; coarse: number; fineUpTo: number }> = {
  meters: { fine: 5, coarse: 10, fineUpTo: 40 },
  feet: { fine: 10, coarse: 20, fineUpTo: 130 },
};

/** Minute steps, the first giving at most `MAX_TIME_STEPS` intervals is taken. */
const TIME_STEPS = [1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 480, 720, 1440];
const MAX_TIME_STEPS = 8;

/** Ticks 0, step, 2·step … max, without the drift repeated addition would add. */
function ticksTo(max: number, step: number): number[] {
  return Array.from({ length: Math.round(max / step) + 1 }, (_, i) => i * step);
}

/** The depth axis: 5 or 10 m (10 or 20 ft) steps, ending on the first tick deeper than the deepest point. */
export function depthAxis(deepest: number, unit: DepthUnit): AxisScale {
  const { fine, coarse, fineUpTo } = DEPTH_STEPS[unit];
  const depth = Number.isFinite(deepest) && deepest > 0 ? deepest : 0;
  const step = depth <= fineUpTo ? fine : coarse;
  const max = (Math.floor(depth / step) + 1) * step;
  return { max, ticks: ticksTo(max, step) };
}

/** The time axis: whole-minute round steps, ending on the first tick at or after the last minute. */
export function timeAxis(longest: number): AxisScale {
  const time = Number.isFinite(longest) && longest > 0 ? longest : 0;
  const step = TIME_STEPS.find((s) => Math.ceil(time / s) <= MAX_TIME_STEPS) ?? TIME_STEPS[TIME_STEPS.length - 1];
  const max = Math.max(step, Math.ceil(time / step) * step);
  return { max, ticks: ticksTo(max, step) };
}

/**
 * Both axes for a dive lasting `longest` minutes down to `deepest` (display unit), with its stop
 * depths (display unit) as minor grid lines where no labelled tick already lies.
 */
export function chartScale(
  longest: number,
  deepest: number,
  unit: DepthUnit,
  stopDepths: readonly number[] = [],
): ChartScale {
  const time = timeAxis(longest);
  const depth = depthAxis(deepest, unit);
  const onTick = (d: number) => depth.ticks.some((tick) => Math.abs(tick - d) < 0.05);
  const stopLines = [...new Set(stopDepths)]
    .filter((d) => Number.isFinite(d) && d > 0 && d < depth.max && !onTick(d))
    .sort((a, b) => a - b);
  return { time, depth, stopLines };
}
