import { describe, expect, it } from "vitest";
import { intervalFromHours, intervalFromMinutes } from "./PreviousDivePanel";
import { folderNameError, planNameError } from "./rules";

describe("plan name rules", () => {
  it.each([
    ["", "nameRequired"],
    ["   ", "nameRequired"],
    [" a ", "nameTooShort"],
    ["ab", null],
    ["x".repeat(100), null],
    ["x".repeat(101), "nameTooLong"],
    [" " + "x".repeat(100) + " ", null],
    ["Wreck Dive", "nameExists"],
    ["  WRECK dive ", "nameExists"],
    ["Wreck Dive 2", null],
  ])("%j → %s", (name, error) => {
    expect(planNameError(name, ["wreck dive", "Reef"])).toBe(error ? `plans.save.errors.${error}` : null);
  });
});

describe("folder name rules", () => {
  it.each([
    ["", "folderRequired"],
    [" T ", "folderTooShort"],
    ["Trips", "folderExists"],
    ["Lakes", null],
  ])("%j → %s", (name, error) => {
    expect(folderNameError(name, ["TRIPS"])).toBe(error ? `plans.save.errors.${error}` : null);
  });
});

describe("surface interval fields", () => {
  it.each([
    ["hours", "1", 30, 90],
    ["hours", "abc", 90, 30],
    ["hours", "50", 0, 3000],
    ["minutes", "75", 60, 119],
    ["minutes", "", 90, 60],
    ["minutes", "-5", 0, 0],
    ["hours", "1e2", 30, 30],
    ["hours", "2.5", 30, 150],
  ] as const)("%s field %j with %i min → %i min", (field, text, current, expected) => {
    const next = field === "hours" ? intervalFromHours(text, current) : intervalFromMinutes(text, current);
    expect(next).toBe(expected);
  });
});
