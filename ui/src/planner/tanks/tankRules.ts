// Building the planner's cylinders from the tank dialog's form: naming, grouping, MOD and the
// pressure unit of cylinder fields. Gases and tanks are made by the engine.
import { barToPsi, createGasMix, createTank, maxOperatingDepth, psiToBar } from "../../engine/engine";
import type { Tank } from "../../engine/engine";
import type { PressureUnit } from "../../account/session/MeasurementPreference";

export type TankType = "bottom" | "deco";

/** The tank dialog's working record (pressures in bar). */
export interface TankForm {
  type: TankType;
  o2: number;
  he: number;
  volume: number;
  startPressure: number;
  reservePressure: number;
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

/** The form a dialog opens with, from optional initial data. */
export function initialTankForm(data: Partial<TankForm> | undefined, forcedBottom: boolean): TankForm {
  const given = data ? Object.values(data).filter((v) => v !== undefined).length : 0;
  if (!data || given <= 1) return { ...(forcedBottom ? BOTTOM_FORM : DECO_FORM) };
  return {
    type: forcedBottom ? "bottom" : (data.type ?? "deco"),
    o2: data.o2 ?? (forcedBottom ? 21 : 50),
    he: data.he ?? 0,
    volume: data.volume ?? (forcedBottom ? 12 : 11.1),
    startPressure: data.startPressure ?? 200,
    reservePressure: data.reservePressure ?? 50,
    tankCount: data.tankCount ?? 1,
  };
}

/** The ppO₂ limit a gas of this type is planned with. */
export function limitFor(type: TankType, activePpo2: number, decoPpo2: number): number {
  return type === "bottom" ? activePpo2 : decoPpo2;
}

/** MOD in whole metres of a form's gas at its type's limit. */
export function formMod(form: TankForm, activePpo2: number, decoPpo2: number): number {
  return maxOperatingDepth(form.o2, limitFor(form.type, activePpo2, decoPpo2));
}

/** Round(volume × start × count for bottom) litres. */
export function formTotalGas(form: TankForm): number {
  return Math.round(form.volume * form.startPressure * (form.type === "bottom" ? form.tankCount : 1));
}

/** Tanks whose gas is a bottom gas. */
export function bottomGroup(tanks: readonly Tank[]): Tank[] {
  return tanks.filter((t) => t.gas.isBottomGas);
}

/** Tanks whose gas is a deco gas and not a bottom gas. */
export function decoTanks(tanks: readonly Tank[]): Tank[] {
  return tanks.filter((t) => t.gas.isDecoGas && !t.gas.isBottomGas);
}

/** Round(Σ volume × start) litres. */
export function totalGas(tanks: readonly Tank[]): number {
  return Math.round(tanks.reduce((sum, t) => sum + t.volume * t.startPressure, 0));
}

/** One bottom gas and `tankCount` tanks of it: "Back Gas", or Back Gas 1 … n. */
export function bottomTanksFromForm(form: TankForm, activePpo2: number): Tank[] {
  const gas = createGasMix(form.o2, form.he, true, false, activePpo2);
  const count = Math.max(1, Math.floor(form.tankCount));
  return Array.from({ length: count }, (_, i) =>
    createTank(
      gas,
      form.volume,
      form.startPressure,
      form.reservePressure,
      count === 1 ? "Back Gas" : `Back Gas ${i + 1}`,
    ),
  );
}

/** The bottom group replaced by the form's tanks, placed before every other tank. */
export function withBottomGroup(tanks: readonly Tank[], form: TankForm, activePpo2: number): Tank[] {
  return [...bottomTanksFromForm(form, activePpo2), ...tanks.filter((t) => !t.gas.isBottomGas)];
}

/** A deco tank named Stage ⟨gas name⟩; with `keepId` it replaces a tank in place. */
export function decoTankFromForm(form: TankForm, decoPpo2: number, keepId?: string): Tank {
  const gas = createGasMix(form.o2, form.he, false, true, decoPpo2);
  const tank = createTank(gas, form.volume, form.startPressure, form.reservePressure, `Stage ${gas.name}`);
  return keepId ? { ...tank, id: keepId } : tank;
}

/** A bailout tank: bottom type → Bailout ⟨gas⟩ at the active limit; deco → Stage ⟨gas⟩ at the deco limit. */
export function bailoutTankFromForm(form: TankForm, activePpo2: number, decoPpo2: number, keepId?: string): Tank {
  if (form.type === "deco") return decoTankFromForm(form, decoPpo2, keepId);
  const gas = createGasMix(form.o2, form.he, true, false, activePpo2);
  const tank = createTank(gas, form.volume, form.startPressure, form.reservePressure, `Bailout ${gas.name}`);
  return keepId ? { ...tank, id: keepId } : tank;
}

/** The form that edits an existing tank (and, for a bottom group, its size). */
export function formFromTank(tank: Tank, type: TankType, tankCount = 1): TankForm {
  return {
    type,
    o2: tank.gas.o2,
    he: tank.gas.he,
    volume: tank.volume,
    startPressure: tank.startPressure,
    reservePressure: tank.reservePressure,
    tankCount,
  };
}

/** A tank list with one tank replaced in its position. */
export function replaceTank(tanks: readonly Tank[], replacement: Tank): Tank[] {
  return tanks.map((t) => (t.id === replacement.id ? replacement : t));
}

/** A stored pressure (bar) in the account's unit: psi as round(bar × 14.5038). */
export function pressureShown(bar: number, unit: PressureUnit): number {
  return unit === "psi" ? Math.round(barToPsi(bar)) : bar;
}

/** A typed pressure in the account's unit stored in bar (psi ÷ 14.5038, not rounded). */
export function pressureStored(shown: number, unit: PressureUnit): number {
  return unit === "psi" ? psiToBar(shown) : shown;
}

/** Field bounds of the tank dialog's pressures, in the account's unit. */
export const PRESSURE_BOUNDS: Record<PressureUnit, { start: [number, number]; reserve: [number, number] }> = {
  bar: { start: [50, 300], reserve: [20, 100] },
  psi: { start: [500, 4500], reserve: [200, 1500] },
};
