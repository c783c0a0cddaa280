// The samples of a logged dive's chart: the replay's points as the engine gave them (a long log
// thinned to a drawable number, never losing a gas change, a broken ceiling or the last point),
// with the depth and ceiling in the display unit and the depth split into one line per gas so
// each stretch is drawn in its gas's colour. No figure is recomputed here.
import type { DepthUnit } from "./display";
import { gasColor, metersToFeet } from "../engine/engine";
import type { LoggedGas, ReplayPoint } from "../engine/types";

/** At most about this many points are drawn; the read-out needs no more on any screen. */
export const MAX_DRAWN_POINTS = 1500;

export interface LoggedChartSample {
  time: number;
  depth: number;
  ceiling: number;
  /** Percent, the gradient factor reached at the point. */
  gradientFactor: number;
  ppo2: number;
  gasName: string;
  gasColor: string;
  violated: boolean;
  /** The depth again under `gas<i>` for each gas whose line passes through this point. */
  [line: `gas${number}`]: number | undefined;
}

export interface LoggedLine {
  key: `gas${number}`;
  name: string;
  color: string;
}

export interface LoggedProfile {
  samples: LoggedChartSample[];
  /** One line per gas the dive breathed, in the order of the log's gases. */
  lines: LoggedLine[];
}

const tenth = (value: number) => Math.round(value * 10) / 10;
const hundredth = (value: number) => Math.round(value * 100) / 100;

/** The indices of the points drawn: all of them, or every k-th one plus every point that matters. */
export function drawnPoints(points: readonly ReplayPoint[], max = MAX_DRAWN_POINTS): number[] {
  if (points.length <= max) return points.map((_, i) => i);
  const step = Math.ceil(points.length / max);
  const out: number[] = [];
  for (let i = 0; i < points.length; i++) {
    const p = points[i];
    const changed =
      i > 0 &&
      (p.gasId !== points[i - 1].gasId ||
        p.ceilingViolated !== points[i - 1].ceilingViolated ||
        (i + 1 < points.length && p.ceilingViolated !== points[i + 1].ceilingViolated));
    if (i % step === 0 || i === points.length - 1 || p.ceilingViolated || changed) out.push(i);
  }
  return out;
}

export function loggedProfile(
  points: readonly ReplayPoint[],
  gases: readonly LoggedGas[],
  depthUnit: DepthUnit,
): LoggedProfile {
  const toUnit = depthUnit === "feet" ? metersToFeet(1) : 1;
  const used = new Set(points.map((p) => p.gasId));
  const lines: LoggedLine[] = [];
  const lineOf = new Map<string, LoggedLine>();
  gases.forEach((gas, i) => {
    if (!used.has(gas.id)) return;
    const line: LoggedLine = {
      key: `gas${i}`,
      name: gas.name,
      color: gasColor({ o2: gas.o2, he: gas.he, name: gas.name }).color,
    };
    lines.push(line);
    lineOf.set(gas.id, line);
  });
  const samples: LoggedChartSample[] = [];
  let previous: LoggedLine | undefined;
  for (const i of drawnPoints(points)) {
    const p = points[i];
    const line = lineOf.get(p.gasId);
    const depth = tenth(p.depth * toUnit);
    const sample: LoggedChartSample = {
      time: tenth(p.time),
      depth,
      ceiling: tenth(p.ceiling * toUnit),
      gradientFactor: p.gradientFactor,
      ppo2: hundredth(p.ppo2),
      gasName: p.gasName,
      gasColor: line?.color ?? "#64748b",
      violated: p.ceilingViolated,
    };
    // The stretch breathed on a gas ends where the next one starts, so the lines join.
    if (line) sample[line.key] = depth;
    if (previous && previous !== line) sample[previous.key] = depth;
    samples.push(sample);
    previous = line;
  }
  return { samples, lines };
}
