import { describe, expect, it } from "vitest";
import { backspaceAt, deleteAt, paste, typeInto } from "./codeInputRules";

describe("typing", () => {
  it.each([
    { value: "", index: 0, typed: "4", result: { value: "4", focus: 1 } },
    { value: "12", index: 2, typed: "3", result: { value: "123", focus: 3 } },
    { value: "12", index: 1, typed: "29", result: { value: "19", focus: 2 } },
    { value: "12", index: 1, typed: "x", result: { value: "1", focus: null } },
    { value: "12345", index: 5, typed: "6", result: { value: "123456", focus: null } },
    // Digits fill from the left: a digit typed into a far box lands after the others.
    { value: "1", index: 4, typed: "7", result: { value: "17", focus: 5 } },
  ])('$typed into box $index of "$value"', ({ value, index, typed, result }) => {
    expect(typeInto(value, 6, index, typed)).toEqual(result);
  });
});

describe("backspace and delete", () => {
  it.each([
    { value: "123", index: 3, result: { value: "12", focus: 2 } },
    { value: "123", index: 1, result: { value: "13", focus: null } },
    { value: "", index: 0, result: { value: "", focus: null } },
  ])('backspace in box $index of "$value"', ({ value, index, result }) => {
    expect(backspaceAt(value, 6, index)).toEqual(result);
  });

  it("delete clears only the current box", () => {
    expect(deleteAt("1234", 6, 1)).toEqual({ value: "134", focus: null });
    expect(deleteAt("12", 6, 4)).toEqual({ value: "12", focus: null });
  });
});

describe("pasting", () => {
  it.each([
    { text: "123-45 6", result: { value: "123456", focus: 5 } },
    { text: "code: 98", result: { value: "98", focus: 2 } },
    { text: "12345678", result: { value: "123456", focus: 5 } },
    { text: "none", result: { value: "", focus: 0 } },
  ])('"$text"', ({ text, result }) => {
    expect(paste(text, 6)).toEqual(result);
  });
});
