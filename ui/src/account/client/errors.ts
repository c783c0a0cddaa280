import i18next from "i18next";

/** A refusal by the account service; `code` is its `detail` text or "unknown_error". */
export class ServiceError extends Error {
  readonly code: string;
  readonly status: number;
  constructor(code: string, status: number) {
    super(code);
    this.name = "ServiceError";
    this.code = code;
    this.status = status;
  }
}

/** The request never reached the service (no connection, refused, name resolution, TLS). */
export class TransportError extends Error {
  constructor(cause: unknown) {
    super(cause instanceof Error ? cause.message : String(cause));
    this.name = "TransportError";
  }
}

/** The service answered with a body that is not JSON where JSON was needed. */
export class ResponseParseError extends Error {
  readonly code = "unknown_error";
  constructor(cause: unknown) {
    super(cause instanceof Error ? cause.message : String(cause));
    this.name = "ResponseParseError";
  }
}

/** Failure codes that have their own text; everything else reads as unknown_error. */
const MESSAGE_KEYS: Record<string, string> = {
  email_already_registered: "errors.email_already_registered",
  password_too_weak: "errors.password_too_weak",
  email_already_verified: "errors.email_already_verified",
  invalid_credentials: "errors.invalid_credentials",
  // A sensitive change (password, e-mail address, deletion) carried a wrong current password.
  wrong_current_password: "errors.wrong_current_password",
  email_not_verified: "errors.email_not_verified",
  user_not_found: "errors.user_not_found",
  network_error: "errors.network_error",
  unknown_error: "errors.unknown_error",
  // Both codes concern a six-digit code the user typed: show the code texts.
  invalid_verification_token: "errors.invalid_verification_code",
  link_expired: "errors.code_expired",
};

/** Catalogue key of the text shown for any failure. */
export function errorMessageKeyFor(error: unknown): string {
  if (error instanceof TransportError) return MESSAGE_KEYS.network_error;
  if (error instanceof ServiceError || error instanceof ResponseParseError) {
    return MESSAGE_KEYS[error.code] ?? MESSAGE_KEYS.unknown_error;
  }
  return MESSAGE_KEYS.unknown_error;
}

type Translate = (key: string) => string;

/** The text shown to the user for any failure, in the current interface language. */
export function errorMessageFor(error: unknown, t: Translate = (key) => i18next.t(key)): string {
  return t(errorMessageKeyFor(error));
}

/** The raw code of a failure, for the lists that show codes rather than texts. */
export function errorCodeOf(error: unknown): string {
  if (error instanceof TransportError) return "network_error";
  if (error instanceof ServiceError || error instanceof ResponseParseError) return error.code;
  return "unknown_error";
}
