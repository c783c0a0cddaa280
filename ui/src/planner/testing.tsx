// Test scaffolding for the planner: the real session and measurement preference around a screen,
// signed in with a client whose calls the test decides.
import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import { AccountServiceClient } from "../account/client/AccountServiceClient";
import type { DiverProfile } from "../account/client/types";
import { AuthProvider } from "../account/session/AuthSession";
import { MeasurementPreferenceProvider } from "../account/session/MeasurementPreference";
import type { SessionBackup } from "../account/session/sessionStore";

const backup: SessionBackup = { read: async () => null, write: async () => undefined, clear: async () => undefined };

/** A client that answers the diver profile with `profile` and lists no saved tanks. */
export function plannerTestClient(profile: Partial<DiverProfile> = { measurement_system: "metric" }) {
  const client = new AccountServiceClient();
  vi.spyOn(client, "fetchDiverProfile").mockResolvedValue(profile as DiverProfile);
  vi.spyOn(client, "listSavedTanks").mockResolvedValue([]);
  return client;
}

export async function settle(ms = 0) {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, ms));
  });
}

/** Renders `ui` signed in, inside the session and the measurement preference, and lets them settle. */
export async function renderSignedIn(ui: ReactNode, client: AccountServiceClient) {
  localStorage.setItem("authToken", "tok");
  localStorage.setItem("authUser", JSON.stringify({ id: 1, email: "a@b.c", name: "A" }));
  const view = render(
    <AuthProvider client={client} backup={backup} purge={() => undefined}>
      <MeasurementPreferenceProvider client={client}>{ui}</MeasurementPreferenceProvider>
    </AuthProvider>,
  );
  await settle();
  await settle();
  return view;
}
