import { useMemo, useReducer } from "react";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { computeTrimixBlend, formatDisplayFixed, type TrimixBlendResult } from "../../engine/engine";
import { orNoResult } from "../shared/engineCall";
import { usePressureUnitChange } from "../shared/hooks";
import type { PressureUnit } from "../shared/units";
import { allGiven, readPercent, readPressure, rewritePressure } from "./blendInputs";

export interface TrimixDraft {
  currentPressure: string;
  currentO2: string;
  currentHe: string;
  targetPressure: string;
  targetO2: string;
  targetHe: string;
}

export type TrimixField = keyof TrimixDraft;

export type TrimixAction =
  { type: "text"; field: TrimixField; text: string } | { type: "pressureUnit"; unit: PressureUnit };

export const EMPTY_TRIMIX: TrimixDraft = {
  currentPressure: "",
  currentO2: "",
  currentHe: "",
  targetPressure: "",
  targetO2: "",
  targetHe: "",
};

export function trimixReducer(state: TrimixDraft, action: TrimixAction): TrimixDraft {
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

/** The read-only nitrogen share of a group: the rest of 100 as a whole number, "—" while a field is empty. */
export function nitrogenText(o2Text: string, heText: string): string {
  const o2 = readPercent(o2Text, 0);
  const he = readPercent(heText, 0);
  if (o2 === null || he === null) return "—";
  return orNoResult(() => formatDisplayFixed(Math.max(0, 100 - o2 - he), 0)) ?? "—";
}

/** The blend of the texts now shown, or null while a field is empty. */
export function trimixBlendOf(draft: TrimixDraft): TrimixBlendResult | null {
  const inputs = [
    readPressure(draft.currentPressure),
    readPercent(draft.currentO2, 0),
    readPercent(draft.currentHe, 0),
    readPressure(draft.targetPressure),
    readPercent(draft.targetO2, 0),
    readPercent(draft.targetHe, 0),
  ];
  if (!allGiven(inputs)) return null;
  const [pc, oc, hc, pt, ot, ht] = inputs;
  return orNoResult(() => computeTrimixBlend(pc, oc, hc, pt, ot, ht));
}

export function useTrimixBlend() {
  const { pressureUnit } = useMeasurementPreference();
  const [draft, dispatch] = useReducer(trimixReducer, EMPTY_TRIMIX);
  usePressureUnitChange((unit) => dispatch({ type: "pressureUnit", unit }));
  const result = useMemo(() => trimixBlendOf(draft), [draft]);
  return { draft, dispatch, result, pressureUnit };
}
