// The layers the depth-against-time charts are drawn from, back to front: bands behind the grid,
// the grid, filled areas, lines and marks, the axes, then the read-out over everything. Each layer
// is a memoised component of its own data, so a new plan redraws only the layers whose data
// changed, and moving the pointer redraws only the read-out.
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from "react";
import { linePath, monotonePath, areaPath, nearestIndex, type PlotScale, type TickLabel, type XY } from "./plot";

export interface ChartInk {
  grid: string;
  tick: string;
  gridOpacity: number;
}

/** A stretch of time shaded over the plot's full height. */
export interface Band {
  start: number;
  end: number;
  color: string;
  opacity: number;
}

export const BandsLayer = memo(function BandsLayer({
  scale,
  bands,
  className,
  minWidth = 0,
}: {
  scale: PlotScale;
  bands: readonly Band[];
  className: string;
  /** A band is drawn at least this wide, in pixels (a moment still shows). */
  minWidth?: number;
}) {
  const { frame, x } = scale;
  const at = (time: number) => Math.min(frame.right, Math.max(frame.left, x(time)));
  return (
    <g className={className}>
      {bands.map((band, i) => {
        const x1 = at(band.start);
        const width = Math.max(minWidth, at(band.end) - x1);
        if (!(width > 0)) return null;
        return (
          <rect
            key={i}
            x={Math.min(x1, frame.right - width)}
            y={frame.top}
            width={width}
            height={frame.bottom - frame.top}
            fill={band.color}
            fillOpacity={band.opacity}
          />
        );
      })}
    </g>
  );
});

export const GridLayer = memo(function GridLayer({
  scale,
  timeTicks,
  depthTicks,
  stopLines,
  ink,
}: {
  scale: PlotScale;
  timeTicks: readonly number[];
  depthTicks: readonly number[];
  /** Depths drawn as finer dotted lines (the plan's stops between labelled ticks). */
  stopLines: readonly number[];
  ink: ChartInk;
}) {
  const { frame, x, y } = scale;
  return (
    <g className="chart-grid" stroke={ink.grid} strokeOpacity={ink.gridOpacity} fill="none">
      <g strokeDasharray="3 3">
        {depthTicks.map((d) => (
          <line key={`d${d}`} x1={frame.left} y1={y(d)} x2={frame.right} y2={y(d)} />
        ))}
        {timeTicks.map((t) => (
          <line key={`t${t}`} x1={x(t)} y1={frame.top} x2={x(t)} y2={frame.bottom} />
        ))}
      </g>
      {stopLines.length > 0 ? (
        <g className="chart-stop-lines" strokeDasharray="1 3">
          {stopLines.map((d) => (
            <line key={d} x1={frame.left} y1={y(d)} x2={frame.right} y2={y(d)} />
          ))}
        </g>
      ) : null}
    </g>
  );
});

/** A filled area from the surface (the plot's top) down to its outline, with or without a stroke. */
export const AreaLayer = memo(function AreaLayer({
  points,
  base,
  smooth = false,
  fill,
  fillOpacity,
  stroke,
  strokeWidth,
  className,
}: {
  points: readonly XY[];
  base: number;
  smooth?: boolean;
  fill: string;
  fillOpacity: number;
  stroke?: string;
  strokeWidth?: number;
  className: string;
}) {
  const outline = useMemo(() => (smooth ? monotonePath(points) : linePath(points)), [points, smooth]);
  if (outline === "") return null;
  return (
    <g className={className}>
      <path d={areaPath(outline, points, base)} fill={fill} fillOpacity={fillOpacity} stroke="none" />
      {stroke ? <path d={outline} fill="none" stroke={stroke} strokeWidth={strokeWidth} /> : null}
    </g>
  );
});

/** A line through the points (broken where a point's depth is not a number). */
export const LineLayer = memo(function LineLayer({
  points,
  stroke,
  strokeWidth,
  dash,
  className,
}: {
  points: readonly XY[];
  stroke: string;
  strokeWidth: number;
  dash?: string;
  className: string;
}) {
  const d = useMemo(() => linePath(points), [points]);
  if (d === "") return null;
  return (
    <g className={className}>
      <path d={d} fill="none" stroke={stroke} strokeWidth={strokeWidth} strokeDasharray={dash} />
    </g>
  );
});

/** Gas switches: a vertical line at each, marked above the plot on screen. */
export const SwitchLayer = memo(function SwitchLayer({
  scale,
  times,
  color,
  strokeWidth,
  marked,
}: {
  scale: PlotScale;
  times: readonly number[];
  color: string;
  strokeWidth: number;
  marked: boolean;
}) {
  const { frame, x, timeMax } = scale;
  const shown = times.filter((t) => Number.isFinite(t) && t >= 0 && t <= timeMax);
  if (shown.length === 0) return null;
  return (
    <g className="gas-switches">
      {shown.map((t, i) => (
        <line key={i} x1={x(t)} y1={frame.bottom} x2={x(t)} y2={frame.top} stroke={color} strokeWidth={strokeWidth} />
      ))}
      {marked
        ? shown.map((t, i) => (
            <text key={`m${i}`} x={x(t)} y={frame.top - 5} textAnchor="middle" fontSize={14} fill={color}>
              ⟳
            </text>
          ))
        : null}
    </g>
  );
});

const TICK_SIZE = 6;
const TICK_MARGIN = 2;

export const AxesLayer = memo(function AxesLayer({
  scale,
  timeLabels,
  depthLabels,
  ink,
  fontSize,
  timeTitle,
  depthTitle,
}: {
  scale: PlotScale;
  /** The labelled ticks shown on each axis, already spaced apart. */
  timeLabels: readonly TickLabel[];
  depthLabels: readonly TickLabel[];
  ink: ChartInk;
  fontSize: number;
  /** Unit names at the end of the axes (the printed chart names its units there). */
  timeTitle?: string;
  depthTitle?: string;
}) {
  const { frame } = scale;
  return (
    <g className="chart-axes" fill={ink.tick} fontSize={fontSize}>
      <g stroke={ink.tick} fill="none">
        <line x1={frame.left} y1={frame.bottom} x2={frame.right} y2={frame.bottom} />
        <line x1={frame.left} y1={frame.top} x2={frame.left} y2={frame.bottom} />
        {timeLabels.map((tick) => (
          <line key={`t${tick.value}`} x1={tick.at} y1={frame.bottom + TICK_SIZE} x2={tick.at} y2={frame.bottom} />
        ))}
        {depthLabels.map((tick) => (
          <line key={`d${tick.value}`} x1={frame.left - TICK_SIZE} y1={tick.at} x2={frame.left} y2={tick.at} />
        ))}
      </g>
      <g className="chart-time-labels" textAnchor="middle">
        {timeLabels.map((tick) => (
          <text key={tick.value} x={tick.labelAt ?? tick.at} y={frame.bottom + TICK_SIZE + TICK_MARGIN} dy="0.71em">
            {tick.text}
          </text>
        ))}
      </g>
      <g className="chart-depth-labels" textAnchor="end">
        {depthLabels.map((tick) => (
          <text key={tick.value} x={frame.left - TICK_SIZE - TICK_MARGIN} y={tick.at} dy="0.355em">
            {tick.text}
          </text>
        ))}
      </g>
      {timeTitle ? (
        <text x={frame.right - 5} y={frame.bottom + 25} textAnchor="end">
          {timeTitle}
        </text>
      ) : null}
      {depthTitle ? (
        <text x={5} y={frame.top + 5} dy="0.71em" textAnchor="start">
          {depthTitle}
        </text>
      ) : null}
    </g>
  );
});

/**
 * The width of an element's box, followed as the window resizes (0 until it is laid out): give
 * the returned callback as the element's `ref`.
 */
export function useWidth(): [number, (el: HTMLElement | null) => void] {
  const [el, setEl] = useState<HTMLElement | null>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    if (!el) return;
    const read = () => setWidth(Math.floor(el.getBoundingClientRect().width));
    read();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(read);
    observer.observe(el);
    return () => observer.disconnect();
  }, [el]);
  return [width, setEl];
}

/** The read-out box's distance from the point it reads. */
const READOUT_OFFSET = 10;

/**
 * Where the read-out box goes along one axis: after the point, or before it when it would run
 * past the plot's end (then no further back than the plot's start).
 */
export function readOutPlace(at: number, size: number, start: number, end: number): number {
  const after = at + READOUT_OFFSET;
  if (after + size <= end) return after;
  return Math.max(start, at - READOUT_OFFSET - size);
}

/**
 * The read-out of the sample under the pointer (or chosen with the left and right arrow keys while
 * the drawing has the focus; Enter hides and shows it): a dashed line at its time, a dot on the
 * profile and a box with `children(sample)`. Only this layer is drawn again as the pointer moves.
 */
export function ReadOutLayer<S extends { time: number; depth: number }>({
  surface,
  scale,
  samples,
  ink,
  dotColor,
  children,
}: {
  surface: RefObject<SVGSVGElement | null>;
  scale: PlotScale;
  samples: readonly S[];
  ink: ChartInk;
  dotColor: string;
  children: (sample: S) => ReactNode;
}) {
  const [active, setActive] = useState<{ index: number; y: number | null; shown: boolean } | null>(null);
  const [boxSize, setBoxSize] = useState({ width: 0, height: 0 });
  const box = useRef<HTMLDivElement>(null);
  const times = useMemo(() => samples.map((s) => s.time), [samples]);
  const frameRef = useRef(0);
  // The box is placed by its size, read once it is laid out (before it is painted).
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const width = el.offsetWidth;
    const height = el.offsetHeight;
    setBoxSize((size) => (size.width === width && size.height === height ? size : { width, height }));
  });

  const pick = useCallback(
    (clientX: number, clientY: number) => {
      const svg = surface.current;
      if (!svg) return;
      const rect = svg.getBoundingClientRect();
      const { frame } = scale;
      const px = rect.width > 0 ? ((clientX - rect.left) * frame.width) / rect.width : 0;
      const py = rect.height > 0 ? ((clientY - rect.top) * frame.height) / rect.height : 0;
      if (px < frame.left || px > frame.right || py < frame.top || py > frame.bottom) {
        setActive(null);
        return;
      }
      const time = ((px - frame.left) / (frame.right - frame.left)) * scale.timeMax;
      const index = nearestIndex(times, time);
      setActive(index < 0 ? null : { index, y: py, shown: true });
    },
    [surface, scale, times],
  );

  useEffect(() => {
    const svg = surface.current;
    if (!svg) return;
    let pending: { x: number; y: number } | null = null;
    const onMove = (e: PointerEvent) => {
      pending = { x: e.clientX, y: e.clientY };
      if (frameRef.current) return;
      frameRef.current = requestAnimationFrame(() => {
        frameRef.current = 0;
        if (pending) pick(pending.x, pending.y);
      });
    };
    const onLeave = () => {
      cancelAnimationFrame(frameRef.current);
      frameRef.current = 0;
      pending = null;
      setActive(null);
    };
    const last = times.length - 1;
    const onFocus = () => setActive((a) => a ?? (last >= 0 ? { index: 0, y: null, shown: true } : null));
    const onKey = (e: KeyboardEvent) => {
      if (e.altKey || e.ctrlKey || e.metaKey || last < 0) return;
      if (e.key !== "ArrowRight" && e.key !== "ArrowLeft" && e.key !== "Enter") return;
      e.preventDefault();
      setActive((a) => {
        if (e.key === "Enter") return a ? { ...a, shown: !a.shown } : { index: 0, y: null, shown: true };
        const step = e.key === "ArrowRight" ? 1 : -1;
        const index = a ? Math.min(last, Math.max(0, a.index + step)) : step > 0 ? 0 : last;
        return { index, y: null, shown: true };
      });
    };
    const onBlur = () => setActive(null);
    svg.addEventListener("pointermove", onMove);
    svg.addEventListener("pointerleave", onLeave);
    svg.addEventListener("focus", onFocus);
    svg.addEventListener("blur", onBlur);
    svg.addEventListener("keydown", onKey);
    return () => {
      cancelAnimationFrame(frameRef.current);
      frameRef.current = 0;
      svg.removeEventListener("pointermove", onMove);
      svg.removeEventListener("pointerleave", onLeave);
      svg.removeEventListener("focus", onFocus);
      svg.removeEventListener("blur", onBlur);
      svg.removeEventListener("keydown", onKey);
    };
  }, [surface, pick, times]);

  const sample = active && active.shown ? samples[active.index] : undefined;
  if (!active || !sample) return null;
  const { frame, x, y } = scale;
  const cx = x(sample.time);
  const cy = y(sample.depth);
  const left = readOutPlace(cx, boxSize.width, frame.left, frame.right);
  const top = readOutPlace(active.y ?? cy, boxSize.height, frame.top, frame.bottom);
  return (
    <>
      <svg
        className="pointer-events-none absolute left-0 top-0"
        width={frame.width}
        height={frame.height}
        aria-hidden="true"
        data-testid="chart-cursor"
      >
        <line
          x1={cx}
          y1={frame.top}
          x2={cx}
          y2={frame.bottom}
          stroke={ink.tick}
          strokeDasharray="3 3"
          strokeWidth={1}
        />
        <circle cx={cx} cy={cy} r={4} fill={dotColor} stroke="#ffffff" strokeWidth={2} />
      </svg>
      <div
        ref={box}
        className="pointer-events-none absolute left-0 top-0 z-10"
        style={{ transform: `translate(${left}px, ${top}px)` }}
      >
        {children(sample)}
      </div>
    </>
  );
}
