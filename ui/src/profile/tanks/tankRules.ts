/** Rules of the saved-tank dialog and list rows. Gas names and MODs come from the engine. */
import { gasMixName, maxOperatingDepth } from "../../engine/engine";
import type { SavedTank } from "../../account/client/types";

/** The fields of a tank that the dialog edits and sends. */
export type TankDraft = Pick<
  SavedTank,
  | "name"
  | "folder_id"
  | "o2"
  | "he"
  | "is_bottom_gas"
  | "is_deco_gas"
  | "tank_count"
  | "volume"
  | "start_pressure"
  | "reserve_pressure"
>;

export const NEW_TANK: TankDraft = {
  name: "",
  folder_id: null,
  o2: 21,
  he: 0,
  is_bottom_gas: true,
  is_deco_gas: false,
  tank_count: 1,
  volume: 12,
  start_pressure: 200,
  reserve_pressure: 50,
};

/** Stepper tops, which are also the largest values a tank may be saved with. */
export const VOLUME_MAX = 30;
export const PRESSURE_MAX = 300;
export const RESERVE_MAX = 100;
export const VOLUME_MIN = 1;
export const PRESSURE_MIN = 50;
export const RESERVE_MIN = 20;

const clamp = (value: number, min: number, max = Infinity) => Math.min(max, Math.max(min, value));

/** A whole-number field's text after a change: no number counts as 0, then clamped at once. */
export function clampedWhole(text: string, min: number, max = Infinity): number {
  const value = Number.parseInt(text, 10);
  return clamp(Number.isFinite(value) ? value : 0, min, max);
}

/** The volume after a change: a decimal, no number counts as 0, at least 1. */
export function clampedVolume(text: string): number {
  const value = Number.parseFloat(text.replace(",", "."));
  return clamp(Number.isFinite(value) ? value : 0, VOLUME_MIN);
}

/** Gas name in the dialog ("Oxygen" for pure oxygen) or in the card's list ("O₂"). */
export function tankGasName(o2: number, he: number, where: "dialog" | "list"): string {
  const name = gasMixName(o2, he);
  return where === "list" && o2 === 100 && he === 0 ? "O₂" : name;
}

/** MOD shown in the dialog: 1.4 bar for bottom gas, 1.6 bar for decompression gas. */
export function tankMod(o2: number, isDecoGas: boolean): number {
  return maxOperatingDepth(o2, isDecoGas ? 1.6 : 1.4);
}

/** Litres at the surface, nearest whole litre, halves up. */
export function totalGas(volume: number, pressure: number, count: number): { total: number; each: number } {
  return { total: Math.floor(volume * pressure * count + 0.5), each: Math.floor(volume * pressure + 0.5) };
}

/** The line under a tank's name, for example EAN32 • 2×12L • 232bar. */
export function tankSummary(tank: SavedTank): string {
  const count = tank.tank_count > 1 ? `${tank.tank_count}×` : "";
  return `${tankGasName(tank.o2, tank.he, "list")} • ${count}${tank.volume}L • ${tank.start_pressure}bar`;
}

/** The body sent for a tank: every field, the name trimmed. */
export function tankBody(draft: TankDraft): TankDraft {
  return {
    name: draft.name.trim(),
    folder_id: draft.folder_id,
    o2: draft.o2,
    he: draft.he,
    is_bottom_gas: draft.is_bottom_gas,
    is_deco_gas: draft.is_deco_gas,
    tank_count: draft.tank_count,
    volume: draft.volume,
    start_pressure: draft.start_pressure,
    reserve_pressure: draft.reserve_pressure,
  };
}

/** A volume that can be saved: at most 30 L, in whole tenths counted from 1 L. */
export function volumeSavable(volume: number): boolean {
  const tenths = (volume - VOLUME_MIN) * 10;
  return volume >= VOLUME_MIN && volume <= VOLUME_MAX && Math.abs(tenths - Math.round(tenths)) < 1e-9;
}
