// Geometry of the depth-against-time charts: where the plot sits in the drawing, how minutes and
// depths map to its pixels, and the SVG path texts of lines and areas. Plain functions of numbers,
// so each layer of a chart computes its shapes only when its own data changes.

export interface Margins {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/** The drawing's size and, inside it, the plot area between the axes. */
export interface PlotFrame {
  width: number;
  height: number;
  /** The plot area's left, top, right and bottom edges in pixels of the drawing. */
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Height of the time axis under the plot: its tick marks and labels. */
export const TIME_AXIS_HEIGHT = 30;

/** The plot area of a drawing with the given margins and depth-axis width (on the left). */
export function plotFrame(width: number, height: number, margins: Margins, depthAxisWidth: number): PlotFrame {
  const left = margins.left + depthAxisWidth;
  const top = margins.top;
  return {
    width,
    height,
    left,
    top,
    right: Math.max(left, width - margins.right),
    bottom: Math.max(top, height - margins.bottom - TIME_AXIS_HEIGHT),
  };
}

/** Minutes to pixels across, depth to pixels down (the surface at the top of the plot). */
export interface PlotScale {
  frame: PlotFrame;
  timeMax: number;
  depthMax: number;
  x: (time: number) => number;
  y: (depth: number) => number;
}

export function plotScale(frame: PlotFrame, timeMax: number, depthMax: number): PlotScale {
  const kx = timeMax > 0 ? (frame.right - frame.left) / timeMax : 0;
  const ky = depthMax > 0 ? (frame.bottom - frame.top) / depthMax : 0;
  return {
    frame,
    timeMax,
    depthMax,
    x: (time) => frame.left + time * kx,
    y: (depth) => frame.top + depth * ky,
  };
}

/** A pixel position with two decimals: paths stay short and the drawing is unchanged. */
const px = (v: number) => Math.round(v * 100) / 100;

export interface XY {
  x: number;
  y: number;
}

/**
 * A polyline through the points; a point whose y is not a number breaks the line there, and the
 * next one starts a new piece. Empty when no piece has a point.
 */
export function linePath(points: readonly XY[]): string {
  let d = "";
  let drawing = false;
  for (const { x, y } of points) {
    if (!Number.isFinite(x) || !Number.isFinite(y)) {
      drawing = false;
      continue;
    }
    d += `${drawing ? "L" : "M"}${px(x)},${px(y)}`;
    drawing = true;
  }
  return d;
}

/**
 * A smooth curve through the points that never overshoots them (monotone in x: each piece's
 * tangents are limited by the neighbouring slopes, so a flat stretch stays flat and a ceiling never
 * dips below the values it joins). The points are in increasing x.
 */
export function monotonePath(points: readonly XY[]): string {
  const n = points.length;
  if (n === 0) return "";
  if (n < 3) return linePath(points);
  const h: number[] = [];
  const s: number[] = [];
  for (let i = 0; i < n - 1; i++) {
    h.push(points[i + 1].x - points[i].x);
    s.push(h[i] !== 0 ? (points[i + 1].y - points[i].y) / h[i] : 0);
  }
  const sign = (v: number) => (v < 0 ? -1 : 1);
  const m: number[] = new Array<number>(n).fill(0);
  for (let i = 1; i < n - 1; i++) {
    const p = h[i - 1] + h[i] !== 0 ? (s[i - 1] * h[i] + s[i] * h[i - 1]) / (h[i - 1] + h[i]) : 0;
    const tangent = (sign(s[i - 1]) + sign(s[i])) * Math.min(Math.abs(s[i - 1]), Math.abs(s[i]), 0.5 * Math.abs(p));
    m[i] = Number.isFinite(tangent) ? tangent : 0;
  }
  // The end tangents follow the end pieces' slopes and their inner neighbours'.
  m[0] = h[0] !== 0 ? (3 * s[0] - m[1]) / 2 : m[1];
  m[n - 1] = h[n - 2] !== 0 ? (3 * s[n - 2] - m[n - 2]) / 2 : m[n - 2];
  let d = `M${px(points[0].x)},${px(points[0].y)}`;
  for (let i = 0; i < n - 1; i++) {
    const a = points[i];
    const b = points[i + 1];
    const third = h[i] / 3;
    d +=
      `C${px(a.x + third)},${px(a.y + third * m[i])},` +
      `${px(b.x - third)},${px(b.y - third * m[i + 1])},${px(b.x)},${px(b.y)}`;
  }
  return d;
}

/** The area between an outline (a path from `linePath` or `monotonePath`) and a level line `base`. */
export function areaPath(outline: string, points: readonly XY[], base: number): string {
  if (outline === "" || points.length === 0) return "";
  const first = points[0];
  const last = points[points.length - 1];
  return `${outline}L${px(last.x)},${px(base)}L${px(first.x)},${px(base)}Z`;
}

/** Each tick with its label's position along the axis; hidden ticks keep their grid lines. */
export interface TickLabel {
  value: number;
  text: string;
  at: number;
  /** Where the label is written when it differs from the tick: moved in to stay inside the drawing. */
  labelAt?: number;
}

/**
 * The tick labels an axis shows: always the first and the last, and between them each one that
 * keeps a gap from the last one shown and from the last tick. `size` gives a label's length along
 * the axis (its width across, its height up and down).
 */
export function shownTicks(ticks: readonly TickLabel[], size: (label: TickLabel) => number, gap = 5): TickLabel[] {
  if (ticks.length <= 2) return [...ticks];
  const first = ticks[0];
  const last = ticks[ticks.length - 1];
  const lastStart = last.at - size(last) / 2;
  const out: TickLabel[] = [first];
  let end = first.at + size(first) / 2;
  for (let i = 1; i < ticks.length - 1; i++) {
    const tick = ticks[i];
    const half = size(tick) / 2;
    if (tick.at - half >= end + gap && tick.at + half <= lastStart - gap) {
      out.push(tick);
      end = tick.at + half;
    }
  }
  out.push(last);
  return out;
}

/** The index of the sample nearest in time to `time` (the samples in increasing time); -1 for none. */
export function nearestIndex(times: readonly number[], time: number): number {
  if (times.length === 0 || !Number.isFinite(time)) return -1;
  let lo = 0;
  let hi = times.length - 1;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (times[mid] <= time) lo = mid;
    else hi = mid;
  }
  return Math.abs(times[hi] - time) < Math.abs(time - times[lo]) ? hi : lo;
}

/** About how wide a label is per character, as a share of its font size (the interface font). */
const CHARACTER_WIDTH = 0.6;

/**
 * The labelled ticks of both axes at their places, thinned where labels would touch (the first
 * and the last always stay).
 */
export function axisLabels(
  scale: PlotScale,
  timeTicks: readonly number[],
  depthTicks: readonly number[],
  timeText: (minutes: number) => string,
  depthText: (depth: number) => string,
  fontSize: number,
): { time: TickLabel[]; depth: TickLabel[] } {
  const width = (label: TickLabel) => label.text.length * fontSize * CHARACTER_WIDTH;
  // A label at either end of the time axis is moved in so that it is not cut by the drawing's edge.
  const time = shownTicks(
    timeTicks.map((value) => ({ value, text: timeText(value), at: scale.x(value) })),
    width,
  ).map((label) => {
    const half = width(label) / 2;
    const labelAt = Math.max(half, Math.min(scale.frame.width - half, label.at));
    return labelAt === label.at ? label : { ...label, labelAt };
  });
  const depth = shownTicks(
    depthTicks.map((value) => ({ value, text: depthText(value), at: scale.y(value) })),
    () => fontSize * 1.2,
  );
  return { time, depth };
}
