/** Saved tanks on the wire and in the list rows; the dialog is the shared tank dialog. */
import { gasMixName } from "../../engine/engine";
import type { SavedTank } from "../../account/client/types";
import { BOTTOM_FORM, type TankForm } from "../../tanks/tankForm";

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

/** A new saved tank: no name, no folder, the shared form's bottom-gas defaults. */
export const NEW_TANK: TankDraft = { name: "", folder_id: null, ...draftFields(BOTTOM_FORM) };

/** The wire fields of a tank form: whole percent and whole bar, as the service keeps them. */
export function draftFields(form: TankForm): Omit<TankDraft, "name" | "folder_id"> {
  return {
    o2: Math.round(form.o2),
    he: Math.round(form.he),
    is_bottom_gas: form.type === "bottom",
    is_deco_gas: form.type === "deco",
    tank_count: form.tankCount,
    volume: form.volume,
    start_pressure: Math.round(form.startPressure),
    reserve_pressure: Math.round(form.reservePressure),
  };
}

/** The tank form that edits a saved tank: every stored field, the reserve pressure included. */
export function formFromDraft(draft: TankDraft): TankForm {
  return {
    type: draft.is_deco_gas ? "deco" : "bottom",
    o2: draft.o2,
    he: draft.he,
    volume: draft.volume,
    startPressure: draft.start_pressure,
    reservePressure: draft.reserve_pressure,
    tankCount: Math.max(1, draft.tank_count || 1),
  };
}

/** Gas name in the dialog ("Oxygen" for pure oxygen) or in the card's list ("O₂"). */
export function tankGasName(o2: number, he: number, where: "dialog" | "list"): string {
  const name = gasMixName(o2, he);
  return where === "list" && o2 === 100 && he === 0 ? "O₂" : name;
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
