import i18next from "i18next";
import { errorCodeOf, errorMessageFor, TransportError } from "../account/client/AccountServiceClient";
import { PROTECTED_ACCOUNT } from "./adminRules";

/** A failed load shows the failure's own text: the service's code, or the transport failure's text. */
export function loadFailure(error: unknown): string {
  return error instanceof TransportError ? error.message : errorCodeOf(error);
}

/** The text of a failed action; the refusal to touch a protected account has its own. */
export function actionFailure(error: unknown, t: (key: string) => string = (k) => i18next.t(k)): string {
  return errorCodeOf(error) === PROTECTED_ACCOUNT ? t("admin.protectedAccount") : errorMessageFor(error, t);
}
