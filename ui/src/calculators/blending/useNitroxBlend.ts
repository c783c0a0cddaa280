import { useMemo, useReducer } from "react";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { computeNitroxBlend, type NitroxBlendResult } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { usePressureUnitChange } from "../shared/hooks";
import type { PressureUnit } from "../shared/units";
import { allGiven, readPercent, readPressure, rewritePressure } from "./blendInputs";

/** Air's oxygen: the lowest oxygen a nitrox text is read as. */
const AIR_O2 = 21;

export interface NitroxDraft {
  currentPressure: string;
  currentO2: string;
  targetPressure: string;
  targetO2: string;
}

export type NitroxField = keyof NitroxDraft;

export type NitroxAction =
  { type: "text"; field: NitroxField; text: string } | { type: "pressureUnit"; unit: PressureUnit };

export const EMPTY_NITROX: NitroxDraft = { currentPressure: "", currentO2: "", targetPressure: "", targetO2: "" };

export function nitroxReducer(state: NitroxDraft, action: NitroxAction): NitroxDraft {
  switch (action.type) {
    case "text":
      return { ...state, [action.field]: action.text };
    case "pressureUnit":
      return {
        ...state,
        currentPressure: rewritePressure(state.currentPressure, action.unit),
        targetPressure: rewritePressure(state.targetPressure, action.unit),
      };
  }
}

/** The blend of the texts now shown, or null while a field is empty. */
export function nitroxBlendOf(draft: NitroxDraft): NitroxBlendResult | null {
  const inputs = [
    readPressure(draft.currentPressure),
    readPercent(draft.currentO2, AIR_O2),
    readPressure(draft.targetPressure),
    readPercent(draft.targetO2, AIR_O2),
  ];
  if (!allGiven(inputs)) return null;
  const [pc, oc, pt, ot] = inputs;
  return orNoResult(() => computeNitroxBlend(pc, oc, pt, ot));
}

export function useNitroxBlend() {
  const { pressureUnit } = useMeasurementPreference();
  const [draft, dispatch] = useReducer(nitroxReducer, EMPTY_NITROX);
  usePressureUnitChange((unit) => dispatch({ type: "pressureUnit", unit }));
  const result = useMemo(() => nitroxBlendOf(draft), [draft]);
  return { draft, dispatch, result, pressureUnit };
}
