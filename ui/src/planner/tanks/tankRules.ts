// Building the planner's cylinders from the tank dialog's form: naming and grouping. The form, its
// defaults and bounds are the shared tank form's; gases and tanks are made by the engine.
import { createGasMix, createTank } from "../../engine/engine";
import type { Tank } from "../../engine/engine";
import type { TankForm, TankType } from "../../tanks/tankForm";

export {
  BOTTOM_FORM,
  DECO_FORM,
  pressureShown,
  pressureStored,
  type TankForm,
  type TankType,
} from "../../tanks/tankForm";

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
