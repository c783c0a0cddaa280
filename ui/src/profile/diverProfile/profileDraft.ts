/** The diver-profile form as a reducer over the record the service sent. */
import type { DiverProfile, MeasurementSystem } from "../../account/client/types";
import { GAS_SWITCH_PAIR, type ProfileNumberField, type ProfileSwitchField } from "../../account/diverProfileFields";

export interface ProfileDraft {
  /** The whole record, unknown fields included: it is sent back as it is, edited where the user edited. */
  record: DiverProfile;
  dirty: boolean;
}

export type DraftAction =
  | { type: "loaded"; record: DiverProfile }
  | { type: "number"; field: ProfileNumberField; value: number }
  | { type: "switch"; field: ProfileSwitchField; on: boolean }
  | { type: "system"; system: MeasurementSystem };

export function draftReducer(draft: ProfileDraft, action: DraftAction): ProfileDraft {
  switch (action.type) {
    case "loaded":
      return { record: action.record, dirty: false };
    case "number":
      if (draft.record[action.field] === action.value) return draft;
      return { record: { ...draft.record, [action.field]: action.value }, dirty: true };
    case "system":
      if (draft.record.measurement_system === action.system) return draft;
      return { record: { ...draft.record, measurement_system: action.system }, dirty: true };
    case "switch": {
      const record: DiverProfile = { ...draft.record, [action.field]: action.on };
      // The two gas-switch strategies exclude each other: turning one on turns the other off.
      const [a, b] = GAS_SWITCH_PAIR;
      if (action.on && action.field === a) record[b] = false;
      if (action.on && action.field === b) record[a] = false;
      return { record, dirty: true };
    }
  }
}

/** Both gas-switch flags on: possible only when the service sent them so; saving is refused. */
export function bothGasSwitchesOn(record: DiverProfile): boolean {
  return record[GAS_SWITCH_PAIR[0]] === true && record[GAS_SWITCH_PAIR[1]] === true;
}
