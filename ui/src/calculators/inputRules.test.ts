// What the screens make of incomplete or odd input, and which field a suggestion belongs to.
import { beforeAll, describe, expect, it } from "vitest";
import { loadTestEngine } from "../test/engine";
import { nitroxBlendOf, EMPTY_NITROX } from "./blending/useNitroxBlend";
import { nitrogenText } from "./blending/useTrimixBlend";
import { conversionsReducer, initialConversions } from "./conversions/useConversions";
import { o2InUse } from "./gradientFactors/useGradientFactors";
import { parseNumber } from "./shared/parse";
import { diveTimeText } from "./successiveDives/display";
import {
  analysisOf,
  initialSuccessiveDives,
  intervalMinutes,
  recommendationsOf,
  successiveDivesReducer,
  type SuccessiveDivesAction,
  type SuccessiveDivesDraft,
} from "./successiveDives/useSuccessiveDives";
import { defaultPlannerSettings } from "../engine/engine";
import { altitudeFromText } from "./shared/EnvironmentSettings";

beforeAll(async () => {
  await loadTestEngine();
});

describe("reading typed numbers", () => {
  it.each([
    ["12.5", 12.5],
    ["12,5", 12.5],
    ["  7 ", 7],
    ["-3", -3],
    ["-", null],
    ["abc", null],
    ["", null],
    // Only a plain decimal number is a number: no units, exponents, letters or second separator.
    ["30m", null],
    ["1e2", null],
    ["1e999", null],
    ["4.0.5", null],
    ["4O", null],
    ["12abc", null],
  ])("%j reads as %j", (text, value) => {
    expect(parseNumber(text)).toBe(value);
  });

  it.each([
    ["abc", 0],
    ["5000", 4000],
    ["-20", 0],
    ["12.7", 12],
  ])("altitude %j reports %j", (text, altitude) => {
    expect(altitudeFromText(text)).toBe(altitude);
  });

  it.each([
    ["", null],
    ["15", 21],
    ["x", null],
    ["3O", null],
    ["32.9", 32],
    ["120", 100],
  ])("the no-decompression tool reads O₂ %j as %j", (text, o2) => {
    expect(o2InUse(text)).toBe(o2);
  });
});

describe("empty fields", () => {
  it("a conversion card: clearing or text that is no number clears the partner, a lone minus leaves it, the last edit wins", () => {
    const edit = (state: ReturnType<typeof initialConversions>, side: "metric" | "imperial", text: string) =>
      conversionsReducer(state, { quantity: "temperature", side, text });
    let state = edit(initialConversions(), "metric", "20");
    expect(state.temperature).toEqual({ metric: "20", imperial: "68.00" });
    state = edit(state, "imperial", "-");
    expect(state.temperature).toEqual({ metric: "20", imperial: "-" });
    state = edit(state, "imperial", "-40");
    expect(state.temperature).toEqual({ metric: "-40.00", imperial: "-40" });
    state = edit(state, "metric", "");
    expect(state.temperature).toEqual({ metric: "", imperial: "" });
    state = edit(edit(state, "metric", "20"), "metric", "2O");
    expect(state.temperature).toEqual({ metric: "2O", imperial: "" });
  });

  it("a blend waits for all four fields; text that is no number gives none; values below the floor count as it", () => {
    const full = { currentPressure: "0", currentO2: "21", targetPressure: "200", targetO2: "32" };
    expect(nitroxBlendOf({ ...full, targetO2: "" })).toBeNull();
    expect(nitroxBlendOf(EMPTY_NITROX)).toBeNull();
    expect(nitroxBlendOf({ ...full, currentPressure: "abc" })).toBeNull();
    expect(nitroxBlendOf({ ...full, targetO2: "3.2.1" })).toBeNull();
    expect(nitroxBlendOf({ ...full, currentPressure: "-5", currentO2: "-3" })).toMatchObject({
      isValid: true,
      o2ToAdd: 27.8,
    });
    // A target below air is computed as air.
    expect(nitroxBlendOf({ ...full, targetO2: "18" })).toMatchObject({ isValid: true, o2ToAdd: 0, airToAdd: 200 });
  });

  it.each([
    ["18", "45", "37"],
    ["-5", "0", "100"],
    ["60", "60", "0"],
    ["", "45", "—"],
  ])("trimix nitrogen of O₂ %j and He %j reads %j", (o2, he, n2) => {
    expect(nitrogenText(o2, he)).toBe(n2);
  });

  it("an interval of 0 h 0 min is empty; the fields are kept to their ranges", () => {
    const entry = (hoursText: string, minutesText: string) => ({ id: "i", hoursText, minutesText });
    expect(intervalMinutes(entry("", ""))).toBeNull();
    expect(intervalMinutes(entry("0", "0"))).toBeNull();
    expect(intervalMinutes(entry("1", "30"))).toBe(90);
    expect(intervalMinutes(entry("30", "75"))).toBe(24 * 60 + 59);
  });
});

describe("successive-dive suggestions", () => {
  function day(actions: SuccessiveDivesAction[]): SuccessiveDivesDraft {
    return actions.reduce(successiveDivesReducer, initialSuccessiveDives("meters"));
  }
  const settings = () => defaultPlannerSettings();

  it("no analysis until the first dive has a depth and a time; text that is no depth or time gives none", () => {
    let draft = day([{ type: "depth", index: 0, text: "18" }]);
    expect(analysisOf(draft, settings())).toBeNull();
    draft = successiveDivesReducer(draft, { type: "duration", index: 0, text: "30" });
    expect(analysisOf(draft, settings())).not.toBeNull();
    for (const text of ["-3", "1e1", "18m"]) {
      const bad = successiveDivesReducer(draft, { type: "depth", index: 0, text });
      expect([bad.dives[0].depthText, bad.dives[0].depth]).toEqual([text, null]);
    }
    for (const text of ["12.5", "3O"]) {
      expect(successiveDivesReducer(draft, { type: "duration", index: 0, text }).dives[0].duration).toBeNull();
    }
    // A later dive's or an interval's text that is no number stops the whole analysis.
    expect(analysisOf(successiveDivesReducer(draft, { type: "depth", index: 1, text: "2O" }), settings())).toBeNull();
    expect(
      analysisOf(successiveDivesReducer(draft, { type: "intervalHours", index: 0, text: "1e1" }), settings()),
    ).toBeNull();
  });

  it.each([
    {
      name: "an open interval is suggested in the interval's fields",
      second: [
        { type: "depth", index: 1, text: "18" },
        { type: "duration", index: 1, text: "20" },
      ],
      interval: [] as SuccessiveDivesAction[],
      first: "20",
      expectInterval: { raw: 13, value: 25 },
      expectDive: {},
    },
    {
      name: "an open time is suggested in the second dive's time field",
      second: [{ type: "depth", index: 1, text: "18" }],
      interval: [{ type: "intervalHours", index: 0, text: "1" }],
      first: "40",
      expectInterval: undefined,
      expectDive: { time: { raw: 27, value: 23 } },
    },
    {
      name: "an open depth is suggested in the second dive's depth field",
      second: [{ type: "duration", index: 1, text: "30" }],
      interval: [{ type: "intervalHours", index: 0, text: "1" }],
      first: "40",
      expectInterval: undefined,
      expectDive: { depth: { raw: 17, value: 15 } },
    },
  ] as const)("$name", ({ second, interval, first, expectInterval, expectDive }) => {
    const draft = day([
      { type: "depth", index: 0, text: "18" },
      { type: "duration", index: 0, text: first },
      ...interval,
      ...(second as readonly SuccessiveDivesAction[]),
    ]);
    const recommended = recommendationsOf(analysisOf(draft, settings()), draft.dives.length);
    expect(recommended.intervals[0]).toEqual(expectInterval);
    expect(recommended.dives[0]).toEqual({});
    expect(recommended.dives[1]).toEqual(expectDive);
  });

  it("a time left open at a depth with no limit is listed as ∞, a typed time as typed", () => {
    const draft = day([
      { type: "depth", index: 0, text: "3" },
      { type: "duration", index: 0, text: "20" },
      { type: "intervalHours", index: 0, text: "1" },
      { type: "depth", index: 1, text: "3" },
    ]);
    const analysis = analysisOf(draft, settings())!;
    const suggestions = analysis.suggestions ?? [];
    expect(analysis.dives.map((dive) => diveTimeText(dive, suggestions))).toEqual(["20", "∞"]);
  });

  it("a new dive takes the last dive's gas; removing the first dive takes the first interval", () => {
    let draft = day([
      { type: "o2", index: 1, text: "32" },
      { type: "o2Left", index: 1, activePpo2: 1.4 },
      { type: "addDive" },
    ]);
    expect(draft.dives.map((d) => d.gas.name)).toEqual(["Air", "EAN32", "EAN32"]);
    const firstInterval = draft.intervals[0].id;
    draft = successiveDivesReducer(draft, { type: "removeDive", index: 0 });
    expect(draft.dives).toHaveLength(2);
    expect(draft.intervals.map((i) => i.id)).not.toContain(firstInterval);
    expect(successiveDivesReducer(draft, { type: "removeDive", index: 0 })).toBe(draft);
  });
});
