/** Checks of the account settings forms, in the order the user meets them. */
import { MIN_PASSWORD_LENGTH } from "../../account/signup/signUpRules";

export interface PasswordEntries {
  current: string;
  next: string;
  confirmation: string;
}

/** The message key of the first failing password check, or null. */
export function passwordChangeProblem({ current, next, confirmation }: PasswordEntries): string | null {
  if (current === "") return "profile.current_password_required";
  if (next === "") return "profile.new_password_required";
  if (next.length < MIN_PASSWORD_LENGTH) return "validation.password_min_length";
  if (confirmation !== next) return "validation.passwords_no_match";
  return null;
}

/** Time between a successful password change and the sign-out it causes. */
export const SIGN_OUT_AFTER_PASSWORD_CHANGE_MS = 2000;
