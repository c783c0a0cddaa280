// The profile chart's samples: the engine's profile points read on a fixed half-minute grid,
// with the depth and ceiling in the display unit. Nothing here recomputes decompression or gas
// figures; depths, ceilings and the ppO₂ of one gas between two points are read off the straight
// line joining them (ppO₂ grows in proportion to the ambient pressure, so linearly with depth).
import { formatFixed } from "./display";
import type { DepthUnit } from "./display";
import { gasColor, metersToFeet } from "../engine/engine";
import type { PlanSegment, ProfilePoint, Tank } from "../engine/types";
import { chartScale } from "./ticks";

export interface ChartSample {
  time: number;
  depth: number;
  depthMeters: number;
  ceiling: number;
  ceilingMeters: number;
  gasName: string;
  gasColor: string;
  phase: string;
  ppo2: number;
  o2Percent: number;
  setpoint?: number;
  equivalentO2?: number;
}

export const GRID_MINUTES = 0.5;
export const LOOP_GAS_COLOR = "#6366f1";
const UNKNOWN_GAS = { name: "Air", o2: 21, color: LOOP_GAS_COLOR };

interface GasInfo {
  name: string;
  o2: number;
  color: string;
}

const tenth = (value: number) => Math.round(value * 10) / 10;
const hundredth = (value: number) => Math.round(value * 100) / 100;

// A gas's colour depends only on its name and mix; the engine's answer is kept per mix so a
// redraw does not ask again.
const colours = new Map<string, string>();

function colourOf(gas: Tank["gas"]): string {
  const key = `${gas.name}|${gas.o2}|${gas.he}`;
  let colour = colours.get(key);
  if (colour === undefined) {
    colour = gasColor(gas).color;
    if (colours.size >= 256) colours.clear();
    colours.set(key, colour);
  }
  return colour;
}

/** The gases of the tanks by id, each with its chart colour from the engine. */
function gasesById(tanks: readonly Tank[]): Map<string, GasInfo> {
  const out = new Map<string, GasInfo>();
  for (const tank of tanks) {
    if (!out.has(tank.gas.id)) {
      out.set(tank.gas.id, { name: tank.gas.name, o2: tank.gas.o2, color: colourOf(tank.gas) });
    }
  }
  return out;
}

function segmentAt(segments: readonly PlanSegment[], time: number): PlanSegment | undefined {
  return segments.find((s) => s.startTime <= time && time <= s.endTime);
}

/**
 * Samples every half minute from 0 to the last point's time, and one more at the last point when
 * the grid stops short of it. Empty when there are no points or no segments.
 */
export function sampleProfile(
  points: readonly ProfilePoint[],
  segments: readonly PlanSegment[],
  tanks: readonly Tank[],
  depthUnit: DepthUnit,
): ChartSample[] {
  if (points.length === 0 || segments.length === 0) return [];
  const gases = gasesById(tanks);
  const toUnit = depthUnit === "feet" ? metersToFeet(1) : 1;
  const setpointMode = points.some((p) => p.setpoint !== undefined && p.setpoint !== null);
  const setpointNames = new Map<number, string>();
  const setpointName = (sp: number) => {
    let name = setpointNames.get(sp);
    if (name === undefined) {
      name = `SP ${formatFixed(sp, 1)}`;
      setpointNames.set(sp, name);
    }
    return name;
  };

  const sample = (
    time: number,
    depthMeters: number,
    ceilingMeters: number,
    gasId: string,
    ppo2: number,
    fallbackPhase: string,
  ) => {
    const segment = segmentAt(segments, time);
    const gas = gases.get(gasId) ?? UNKNOWN_GAS;
    const segmentSetpoint = segment?.setpoint ?? undefined;
    const out: ChartSample = {
      time: tenth(time),
      depth: tenth(depthMeters * toUnit),
      depthMeters: tenth(depthMeters),
      ceiling: tenth(ceilingMeters * toUnit),
      ceilingMeters: tenth(ceilingMeters),
      gasName: setpointMode ? setpointName(segmentSetpoint ?? 1.3) : gas.name,
      gasColor: setpointMode ? LOOP_GAS_COLOR : gas.color,
      phase: segment?.type ?? fallbackPhase,
      ppo2: hundredth(ppo2),
      o2Percent: setpointMode && segment?.equivalentO2 !== undefined ? segment.equivalentO2 : gas.o2,
    };
    if (segmentSetpoint !== undefined) out.setpoint = segmentSetpoint;
    if (segment?.equivalentO2 !== undefined) out.equivalentO2 = segment.equivalentO2;
    return out;
  };

  const last = points[points.length - 1];
  const endTime = points.reduce((max, p) => Math.max(max, p.time), -Infinity);
  const samples: ChartSample[] = [];
  for (let k = 0; k * GRID_MINUTES <= endTime; k++) {
    const t = k * GRID_MINUTES;
    let i = 0;
    while (i < points.length - 1 && !(points[i].time <= t && t <= points[i + 1].time)) i++;
    const paired = i < points.length - 1;
    const a = paired ? points[i] : points[0];
    const b = paired ? points[i + 1] : last;
    let depth: number, ceiling: number, gasId: string, ppo2: number;
    if (t <= a.time) {
      [depth, ceiling, gasId, ppo2] = [a.depth, a.ceilingDepth, a.gasId, a.ppo2];
    } else if (t >= b.time) {
      [depth, ceiling, gasId, ppo2] = [b.depth, b.ceilingDepth, b.gasId, b.ppo2];
    } else {
      const f = (t - a.time) / (b.time - a.time);
      depth = a.depth + (b.depth - a.depth) * f;
      ceiling = a.ceilingDepth + (b.ceilingDepth - a.ceilingDepth) * f;
      gasId = b.gasId;
      // Across a change of gas the later point's gas is shown, with its own ppO₂.
      ppo2 = a.gasId === b.gasId ? a.ppo2 + (b.ppo2 - a.ppo2) * f : b.ppo2;
    }
    samples.push(sample(t, depth, ceiling, gasId, ppo2, "bottom"));
  }
  if (samples.length === 0 || samples[samples.length - 1].time < last.time) {
    samples.push(sample(last.time, last.depth, last.ceilingDepth, last.gasId, last.ppo2, "ascent"));
  }
  return samples;
}

export interface ChartAxes {
  timeMax: number;
  depthMax: number;
  timeTicks: number[];
  depthTicks: number[];
  /** Stop depths drawn as minor grid lines between the labelled depth ticks. */
  stopLines: number[];
}

/** A second profile drawn over the chart for comparison: its points as they are, in the display unit. */
export interface OverlaySample {
  time: number;
  depth: number;
}

export function overlaySamples(points: readonly ProfilePoint[], depthUnit: DepthUnit): OverlaySample[] {
  const toUnit = depthUnit === "feet" ? metersToFeet(1) : 1;
  return points.map((p) => ({ time: tenth(p.time), depth: tenth(p.depth * toUnit) }));
}

/** The depths of the plan's stops (decompression and safety) in the display unit, rounded to 0.1. */
export function stopDepths(segments: readonly PlanSegment[], depthUnit: DepthUnit): number[] {
  const toUnit = depthUnit === "feet" ? metersToFeet(1) : 1;
  const depths = segments
    .filter((s) => s.type === "deco_stop" || s.type === "safety_stop")
    .map((s) => tenth(s.startDepth * toUnit));
  return [...new Set(depths)];
}

/**
 * The axes of the samples (and any overlay drawn with them): round steps ending on ticks past the
 * longest time and the deepest point, and the stop depths as grid lines. Without samples: 60 min, 50.
 */
export function chartAxes(
  samples: readonly { time: number; depth: number }[],
  depthUnit: DepthUnit = "meters",
  stops: readonly number[] = [],
): ChartAxes {
  if (samples.length === 0) {
    return { timeMax: 60, depthMax: 50, timeTicks: [], depthTicks: [], stopLines: [] };
  }
  const time = samples.reduce((max, s) => Math.max(max, s.time), 0);
  const depth = samples.reduce((max, s) => Math.max(max, s.depth), 0);
  const scale = chartScale(time, depth, depthUnit, stops);
  return {
    timeMax: scale.time.max,
    depthMax: scale.depth.max,
    timeTicks: scale.time.ticks,
    depthTicks: scale.depth.ticks,
    stopLines: scale.stopLines,
  };
}
