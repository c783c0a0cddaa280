/**
 * The planner settings as the screens use them. The engine describes every setting once (default,
 * metric unit, the range a plan offers: `engine/generated/plannerSettings.ts`); this adds the name a
 * setting goes by in the diver profile and in stored plan documents, and the lookup of a setting a
 * screen shows.
 */
import { PLANNER_SETTINGS, type NumberSettingKey, type NumberSettingSpec } from "../engine/generated/plannerSettings";
import type { PlannerSettings } from "../engine/types";

/** Name of a setting in the diver profile and in stored plan documents: its key in snake_case. */
export type WireName<K extends string> = K extends `${infer Head}${infer Tail}`
  ? `${Head extends Lowercase<Head> ? Head : `_${Lowercase<Head>}`}${WireName<Tail>}`
  : K;

export function wireName<K extends keyof PlannerSettings>(setting: K): WireName<K> {
  return setting.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`) as WireName<K>;
}

/** A number setting a screen shows: the engine gives its unit and the range a plan offers. */
export type OfferedSetting = Required<NumberSettingSpec>;

export function offeredSetting(key: NumberSettingKey): OfferedSetting {
  const entry = PLANNER_SETTINGS.find((s) => s.key === key);
  if (entry?.kind !== "number" || entry.step === undefined || entry.unit === undefined)
    throw new Error(`the engine gives no range for the setting ${key}`);
  return entry as OfferedSetting;
}

/** Decimals a value is shown with: as many as its step has (0.1 → 1). */
export function decimalsOf(step: number): number {
  return String(step).split(".")[1]?.length ?? 0;
}
