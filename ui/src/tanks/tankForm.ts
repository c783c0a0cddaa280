// The one tank form of the planner and the saved-tanks library: its record, its defaults and the
// bounds of every field, the pressure unit of its fields, and the figures it shows. Gas names, MODs,
// tanks and unit conversions come from the engine.
import { barToPsi, defaultPlannerSettings, gasMixName, maxOperatingDepth, psiToBar } from "../engine/engine";
import type { PressureUnit } from "../account/session/MeasurementPreference";

export type TankType = "bottom" | "deco";

/** The tank dialog's working record (pressures in bar). */
export interface TankForm {
  type: TankType;
  o2: number;
  he: number;
  volume: number;
  startPressure: number;
  reservePressure: number;
  /** Identical cylinders of the tank (a bottom group, or a saved configuration). */
  tankCount: number;
}

export const BOTTOM_FORM: TankForm = {
  type: "bottom",
  o2: 21,
  he: 0,
  volume: 12,
  startPressure: 200,
  reservePressure: 50,
  tankCount: 1,
};

export const DECO_FORM: TankForm = {
  type: "deco",
  o2: 50,
  he: 0,
  volume: 11.1,
  startPressure: 200,
  reservePressure: 50,
  tankCount: 1,
};

/** The form a dialog opens with, from optional initial data (a single field is not initial data). */
export function initialTankForm(data: Partial<TankForm> | undefined, forcedBottom: boolean): TankForm {
  const given = data ? Object.values(data).filter((v) => v !== undefined).length : 0;
  const base = forcedBottom ? BOTTOM_FORM : DECO_FORM;
  if (!data || given <= 1) return { ...base };
  return {
    type: forcedBottom ? "bottom" : (data.type ?? "deco"),
    o2: data.o2 ?? base.o2,
    he: data.he ?? 0,
    volume: data.volume ?? base.volume,
    startPressure: data.startPressure ?? base.startPressure,
    reservePressure: data.reservePressure ?? base.reservePressure,
    tankCount: data.tankCount ?? 1,
  };
}

/** Field bounds, inclusive; the pressures' are in `PRESSURE_BOUNDS`. */
export const TANK_BOUNDS = {
  o2Max: 100,
  /** Oxygen of a bottom gas, or of any gas where hypoxic gases are allowed (bailout). */
  o2MinHypoxic: 10,
  /** Oxygen of a decompression gas. */
  o2MinDeco: 21,
  /** Helium leaves at least this much room: O₂ + He ≤ 90. */
  o2PlusHeMax: 90,
  volume: [1, 30],
  volumeDecimals: 1,
} as const;

export function o2Min(type: TankType, hypoxicAllowed: boolean): number {
  return type === "bottom" || hypoxicAllowed ? TANK_BOUNDS.o2MinHypoxic : TANK_BOUNDS.o2MinDeco;
}

export function heMax(o2: number): number {
  return Math.max(0, TANK_BOUNDS.o2PlusHeMax - o2);
}

/** Filling and reserve pressure bounds in the account's unit (round psi figures near the bar ones). */
export const PRESSURE_BOUNDS: Record<PressureUnit, { start: [number, number]; reserve: [number, number] }> = {
  bar: { start: [50, 300], reserve: [20, 100] },
  psi: { start: [500, 4500], reserve: [200, 1500] },
};

/** A stored pressure (bar) in the account's unit: psi as round(bar × 14.5038). */
export function pressureShown(bar: number, unit: PressureUnit): number {
  return unit === "psi" ? Math.round(barToPsi(bar)) : bar;
}

/** A typed pressure in the account's unit stored in bar (psi ÷ 14.5038, not rounded). */
export function pressureStored(shown: number, unit: PressureUnit): number {
  return unit === "psi" ? psiToBar(shown) : shown;
}

/** The ppO₂ limits gases are made with, from the planner's defaults: the library's tanks use these. */
export function defaultPpo2Limits(): { active: number; deco: number } {
  const settings = defaultPlannerSettings();
  return { active: settings.activePpo2, deco: settings.decoPpo2 };
}

/** The ppO₂ limit a gas of this type is planned with. */
export function limitFor(type: TankType, activePpo2: number, decoPpo2: number): number {
  return type === "bottom" ? activePpo2 : decoPpo2;
}

/** MOD in whole metres of a form's gas at its type's limit. */
export function formMod(form: TankForm, activePpo2: number, decoPpo2: number): number {
  return maxOperatingDepth(form.o2, limitFor(form.type, activePpo2, decoPpo2));
}

/** The gas name the dialog shows (the engine's naming rule: Air, EAN32, Oxygen, Tx18/45). */
export function formGasName(form: Pick<TankForm, "o2" | "he">): string {
  return gasMixName(form.o2, form.he);
}

/**
 * Litres at the surface to the nearest whole litre: `each` cylinder, and the `total` of the
 * cylinders the form counts (all of them when `counted`, else one).
 */
export function formTotalGas(form: TankForm, counted: boolean): { total: number; each: number } {
  const each = form.volume * form.startPressure;
  const count = counted ? Math.max(1, form.tankCount) : 1;
  return { total: Math.round(each * count), each: Math.round(each) };
}

/** A volume that can be kept: within bounds, in whole tenths of a litre. */
export function volumeSavable(volume: number): boolean {
  const [min, max] = TANK_BOUNDS.volume;
  const tenths = volume * 10;
  return volume >= min && volume <= max && Math.abs(tenths - Math.round(tenths)) < 1e-9;
}
