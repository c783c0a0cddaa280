/** Sign-up rules without any drawing: step checks, the language sent, the profile values sent. */
import type { DiverProfile } from "../client/types";
import { DEFAULT_PLANNER_SETTINGS } from "../../engine/generated/plannerSettings";
import { parseDecimalText } from "../../shell/components/decimalText";
import {
  PROFILE_NUMBER_FIELDS,
  PROFILE_SWITCH_FIELDS,
  type ProfileNumberField,
  type ProfileSwitchField,
} from "../diverProfileFields";

export type WizardField = "name" | "email" | "password" | "confirmPassword";

export interface FieldError {
  field: WizardField;
  /** catalogue key of the message */
  key: string;
}

export interface WizardInput {
  name: string;
  email: string;
  password: string;
  confirmPassword: string;
}

export const MIN_NAME_LENGTH = 3;
export const MIN_PASSWORD_LENGTH = 8;

/** Characters other than white space and @, an @, then such characters around an inner full stop. */
const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isPlausibleEmail(email: string): boolean {
  return EMAIL_PATTERN.test(email);
}

/** The first failing check of a wizard step (1 to 3), or null when the step passes. No trimming. */
export function checkStep(step: number, input: WizardInput): FieldError | null {
  switch (step) {
    case 1:
      if (input.name === "") return { field: "name", key: "validation.username_required" };
      if (input.name.length < MIN_NAME_LENGTH) return { field: "name", key: "validation.username_min_length" };
      return null;
    case 2:
      if (input.email === "") return { field: "email", key: "validation.email_required" };
      if (!isPlausibleEmail(input.email)) return { field: "email", key: "validation.email_invalid" };
      return null;
    case 3:
      return checkNewPassword(input.password, input.confirmPassword);
    default:
      return null;
  }
}

/** The checks of a new password and its confirmation, shared with the password reset. */
export function checkNewPassword(password: string, confirmation: string): FieldError | null {
  if (password === "") return { field: "password", key: "validation.password_required" };
  if (password.length < MIN_PASSWORD_LENGTH) return { field: "password", key: "validation.password_min_length" };
  if (confirmation === "") return { field: "confirmPassword", key: "validation.password_required" };
  if (confirmation !== password) return { field: "confirmPassword", key: "validation.passwords_no_match" };
  return null;
}

/** Languages the service writes its e-mails in; any other interface language is sent as English. */
const SIGN_UP_LANGUAGES = ["en", "fr", "es", "de", "it", "ru"];

export function signUpLanguage(stored: string | null | undefined, current: string | null | undefined): string {
  const chosen = stored || current || "en";
  const base = chosen.split("-")[0];
  return SIGN_UP_LANGUAGES.includes(base) ? base : "en";
}

export type { ProfileNumberField, ProfileSwitchField } from "../diverProfileFields";

/** What the user set in step 4: typed number texts, flipped switches, a chosen system. */
export interface ProfileEntries {
  measurement_system?: "metric" | "imperial";
  numbers: Partial<Record<ProfileNumberField, string>>;
  switches: Partial<Record<ProfileSwitchField, boolean>>;
}

export const EMPTY_PROFILE_ENTRIES: ProfileEntries = { numbers: {}, switches: {} };

/**
 * The profile step as a new account gets it: metric units and the default planner settings (the
 * engine's), so the step shows the values the account will have unless changed.
 */
export function initialProfileEntries(): ProfileEntries {
  const entries: ProfileEntries = { measurement_system: "metric", numbers: {}, switches: {} };
  for (const field of PROFILE_NUMBER_FIELDS)
    entries.numbers[field.field] = String(DEFAULT_PLANNER_SETTINGS[field.setting]);
  for (const field of PROFILE_SWITCH_FIELDS) entries.switches[field.field] = DEFAULT_PLANNER_SETTINGS[field.setting];
  return entries;
}

/**
 * The diver-profile values to send: those the user set to something other than `base` (the values
 * shown at first), numbers as typed; null when none. A number field that is not a plain number is
 * not sent.
 */
export function collectProfileValues(
  entries: ProfileEntries,
  base: ProfileEntries = EMPTY_PROFILE_ENTRIES,
): Partial<DiverProfile> | null {
  const values: Record<string, unknown> = {};
  if (entries.measurement_system && entries.measurement_system !== base.measurement_system)
    values.measurement_system = entries.measurement_system;
  for (const [field, text] of Object.entries(entries.numbers) as [ProfileNumberField, string | undefined][]) {
    if (text === undefined || text.trim() === "") continue;
    const number = parseDecimalText(text);
    const before = base.numbers[field];
    if (number === null || (before !== undefined && parseDecimalText(before) === number)) continue;
    values[field] = number;
  }
  for (const [field, on] of Object.entries(entries.switches) as [ProfileSwitchField, boolean | undefined][]) {
    if (on !== undefined && on !== base.switches[field]) values[field] = on;
  }
  return Object.keys(values).length > 0 ? (values as Partial<DiverProfile>) : null;
}

export const MAX_AVATAR_BYTES = 5 * 1024 * 1024;
export const AVATAR_TYPES = ["image/png", "image/jpeg", "image/jpg", "image/webp"];

/** The message key refusing a picked picture, or null when it may be used. */
export function avatarProblem(file: { type: string; size: number }): string | null {
  if (!AVATAR_TYPES.includes(file.type)) return "validation.avatar_invalid_format";
  if (file.size > MAX_AVATAR_BYTES) return "validation.avatar_file_too_large";
  return null;
}
