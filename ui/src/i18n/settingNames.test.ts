// A setting carries one name in every language wherever the diver meets it: sign-up, the diver
// profile and the planner's settings panel.
import { describe, expect, it } from "vitest";
import { SUPPORTED_LANGUAGES } from "./languages";
import { catalogues } from ".";

type Tree = { [key: string]: unknown };
const text = (lang: string, key: string) =>
  key.split(".").reduce<unknown>((node, k) => (node as Tree)?.[k], catalogues[lang as keyof typeof catalogues]);

// [sign-up, diver profile, planner settings panel (absent where the planner has no such field)]
const SETTINGS: [string, string, string | null][] = [
  ["signup.fields.gfLow", "diverProfile.gfLow", "planner.settings.fields.gfLow.label"],
  ["signup.fields.gfHigh", "diverProfile.gfHigh", "planner.settings.fields.gfHigh.label"],
  ["signup.fields.sacRate", "diverProfile.sacRate", "planner.settings.fields.sacRate.label"],
  ["signup.fields.decoSacRate", "diverProfile.decoSacRate", "planner.settings.fields.decoSacRate.label"],
  ["signup.fields.activePpo2", "diverProfile.activePPO2", "planner.settings.fields.activePpo2.label"],
  ["signup.fields.decoPpo2", "diverProfile.decoPPO2", "planner.settings.fields.decoPpo2.label"],
  ["signup.fields.descentSpeed", "diverProfile.descentSpeed", "planner.settings.fields.descentSpeed.label"],
  ["signup.fields.ascentSpeed", "diverProfile.ascentSpeed", "planner.settings.fields.ascentSpeed.label"],
  [
    "signup.fields.ascentSpeedBetweenDecoStops",
    "diverProfile.ascentSpeedBetweenDecoStops",
    "planner.settings.fields.betweenStops.label",
  ],
  ["signup.fields.lastStopDepth", "diverProfile.lastStopDepth", "planner.settings.fields.lastStopDepth.label"],
  ["signup.fields.decoStopsDistance", "diverProfile.decoStopsDistance", "planner.settings.fields.stopInterval.label"],
  ["signup.fields.gasSwitchDuration", "diverProfile.gasSwitchDuration", "planner.settings.fields.switchDuration.label"],
  ["signup.fields.switchDecoGasOnMod", "diverProfile.switchDecoGasOnMOD", "planner.settings.fields.switchOnMod.label"],
  [
    "signup.fields.switchDecoGasAtFirstStop",
    "diverProfile.switchDecoGasAtFirstStop",
    "planner.settings.fields.switchAtFirstStop.label",
  ],
  [
    "signup.fields.roundStopsToMinutes",
    "diverProfile.roundStopsToMinutes",
    "planner.settings.fields.roundStopTimes.label",
  ],
  [
    "signup.fields.descentIncludedInBottomTime",
    "diverProfile.descentIncludedInBottomTime",
    "planner.settings.fields.includeInBottomTime.label",
  ],
  ["signup.fields.gasConsumption", "diverProfile.sacRates", "planner.settings.sections.gasConsumption"],
  ["signup.fields.gradientFactors", "diverProfile.gradientFactors", "planner.settings.sections.gradientFactors"],
  ["signup.fields.ppo2Settings", "diverProfile.ppo2Settings", "planner.settings.sections.ppo2Limits"],
  ["signup.fields.speeds", "diverProfile.speedSettings", null],
  ["signup.fields.decoSettings", "diverProfile.decoSettings", null],
  ["signup.fields.measurementSystem", "diverProfile.measurementSystem", null],
  ["signup.fields.metric", "diverProfile.metricSystem", null],
  ["signup.fields.imperial", "diverProfile.imperialSystem", null],
];

describe("setting names", () => {
  it.each(SUPPORTED_LANGUAGES)("%s: sign-up, diver profile and planner name each setting alike", (lang) => {
    for (const keys of SETTINGS) {
      const names = keys.filter((k): k is string => k !== null).map((k) => text(lang, k));
      expect(typeof names[0], `${lang}: ${keys[0]}`).toBe("string");
      expect(new Set(names).size, `${lang}: ${keys.join(" / ")} → ${names.join(" / ")}`).toBe(1);
    }
  });
});
