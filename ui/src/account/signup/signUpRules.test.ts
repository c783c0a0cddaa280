import { describe, expect, it } from "vitest";
import {
  avatarProblem,
  checkStep,
  collectProfileValues,
  MAX_AVATAR_BYTES,
  signUpLanguage,
  type WizardInput,
} from "./signUpRules";
import { centredView, cropRectOf, zoomTo, constrain } from "./cropGeometry";

const valid: WizardInput = { name: "Ann", email: "ann@example.com", password: "secret12", confirmPassword: "secret12" };

describe("wizard step checks", () => {
  it.each([
    { step: 1, change: { name: "" }, field: "name", key: "validation.username_required" },
    { step: 1, change: { name: "Al" }, field: "name", key: "validation.username_min_length" },
    { step: 1, change: { name: "   " }, field: null, key: null },
    { step: 2, change: { email: "" }, field: "email", key: "validation.email_required" },
    { step: 2, change: { email: "a@b.c" }, field: null, key: null },
    { step: 2, change: { email: "a@bc" }, field: "email", key: "validation.email_invalid" },
    { step: 2, change: { email: "a @b.c" }, field: "email", key: "validation.email_invalid" },
    { step: 2, change: { email: "a@@b.c" }, field: "email", key: "validation.email_invalid" },
    { step: 2, change: { email: "a@.c" }, field: "email", key: "validation.email_invalid" },
    { step: 2, change: { email: "a@b." }, field: "email", key: "validation.email_invalid" },
    { step: 3, change: { password: "" }, field: "password", key: "validation.password_required" },
    {
      step: 3,
      change: { password: "short12", confirmPassword: "short12" },
      field: "password",
      key: "validation.password_min_length",
    },
    { step: 3, change: { confirmPassword: "" }, field: "confirmPassword", key: "validation.password_required" },
    {
      step: 3,
      change: { confirmPassword: "secret13" },
      field: "confirmPassword",
      key: "validation.passwords_no_match",
    },
    { step: 3, change: {}, field: null, key: null },
  ])("step $step with $change", ({ step, change, field, key }) => {
    const problem = checkStep(step, { ...valid, ...change });
    expect(problem).toEqual(field ? { field, key } : null);
  });
});

describe("language sent at sign-up", () => {
  it.each([
    { stored: "pl", current: "pl", sent: "en" },
    { stored: "de", current: "en", sent: "de" },
    { stored: null, current: "fr-CA", sent: "fr" },
    { stored: null, current: null, sent: "en" },
    { stored: "ru", current: "it", sent: "ru" },
  ])("stored $stored, current $current -> $sent", ({ stored, current, sent }) => {
    expect(signUpLanguage(stored, current)).toBe(sent);
  });
});

describe("diver-profile values kept for after verification", () => {
  it("sends only what was set, numbers as typed", () => {
    expect(collectProfileValues({ measurement_system: "imperial", numbers: {}, switches: {} })).toEqual({
      measurement_system: "imperial",
    });
    expect(
      collectProfileValues({
        numbers: { gf_low: "35", sac_rate: "", deco_ppo2: "1.55" },
        switches: { round_stops_to_minutes: false },
      }),
    ).toEqual({ gf_low: 35, deco_ppo2: 1.55, round_stops_to_minutes: false });
  });

  it("keeps nothing when nothing was set", () => {
    expect(collectProfileValues({ numbers: { gf_high: "" }, switches: {} })).toBeNull();
  });
});

describe("picture rules", () => {
  it.each([
    { type: "image/png", size: MAX_AVATAR_BYTES, problem: null },
    { type: "image/jpeg", size: MAX_AVATAR_BYTES + 1, problem: "validation.avatar_file_too_large" },
    { type: "image/webp", size: 10, problem: null },
    { type: "image/gif", size: 10, problem: "validation.avatar_invalid_format" },
  ])("$type of $size bytes", ({ type, size, problem }) => {
    expect(avatarProblem({ type, size })).toBe(problem);
  });
});

describe("crop frame", () => {
  const image = { width: 800, height: 600 };
  const frame = 200;

  it("starts centred on the largest square", () => {
    expect(cropRectOf(image, frame, centredView(image, frame))).toEqual({ x: 100, y: 0, width: 600, height: 600 });
  });

  it("zooms around the centre and never leaves the image", () => {
    const zoomed = zoomTo(image, frame, centredView(image, frame), 2);
    expect(cropRectOf(image, frame, zoomed)).toEqual({ x: 250, y: 150, width: 300, height: 300 });
    const pushed = constrain(image, frame, { ...zoomed, offsetX: 10_000, offsetY: -10_000 });
    expect(cropRectOf(image, frame, pushed)).toEqual({ x: 0, y: 300, width: 300, height: 300 });
  });
});
