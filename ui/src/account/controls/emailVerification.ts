/** The service calls behind the e-mail verification view, shared by sign-in and sign-up. */
import { showToast } from "../../shell/toast";
import type { AccountServiceClient } from "../client/AccountServiceClient";
import type { AccountUser } from "../client/types";

type SignInWithToken = (token: string, user: AccountUser, expiresAt: string) => Promise<void>;

/** Asks the service for a new verification code and confirms it with a toast. */
export async function resendVerificationCode(
  client: AccountServiceClient,
  email: string,
  t: (key: string) => string,
): Promise<void> {
  await client.resendVerification(email);
  showToast(t("verification.code_resent"), "success");
}

/** Verifies the address with the code and signs the verified account in; resolves to the service's answer. */
export async function verifyAndSignIn(
  client: AccountServiceClient,
  signIn: SignInWithToken,
  email: string,
  code: string,
) {
  const result = await client.verifyEmail(email, code);
  await signIn(result.token, result.user, result.expires_at);
  return result;
}
