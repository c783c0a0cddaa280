import { act, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { AccountServiceClient } from "../client/AccountServiceClient";
import { ServiceError } from "../client/errors";
import type { DiverProfile } from "../client/types";
import { AuthProvider } from "./AuthSession";
import {
  MeasurementPreferenceProvider,
  useMeasurementPreference,
  type MeasurementPreferenceValue,
} from "./MeasurementPreference";
import type { SessionBackup } from "./sessionStore";

const backup: SessionBackup = { read: async () => null, write: async () => undefined, clear: async () => undefined };
let preference: MeasurementPreferenceValue;
function Probe() {
  preference = useMeasurementPreference();
  return null;
}

async function start(client: AccountServiceClient, signedIn: boolean) {
  if (signedIn) {
    localStorage.setItem("authToken", "tok");
    localStorage.setItem("authUser", JSON.stringify({ id: 1, email: "a@b.c", name: "A" }));
  }
  render(
    <AuthProvider client={client} backup={backup} purge={() => undefined}>
      <MeasurementPreferenceProvider client={client}>
        <Probe />
      </MeasurementPreferenceProvider>
    </AuthProvider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("measurement preference", () => {
  it("follows an imperial diver profile with psi", async () => {
    const client = new AccountServiceClient();
    vi.spyOn(client, "fetchDiverProfile").mockResolvedValue({ measurement_system: "imperial" } as DiverProfile);
    await start(client, true);
    expect(preference).toMatchObject({ measurementSystem: "imperial", pressureUnit: "psi", isLoading: false });
  });

  it("falls back to metric and bar when the profile cannot be read", async () => {
    const client = new AccountServiceClient();
    vi.spyOn(client, "fetchDiverProfile").mockRejectedValue(new ServiceError("boom", 500));
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await start(client, true);
    expect(preference).toMatchObject({ measurementSystem: "metric", pressureUnit: "bar", isLoading: false });
    expect(log.mock.calls[0][0]).toBe("Failed to load measurement system:");
  });

  it("asks nothing while signed out; the calculators may change the pressure unit alone", async () => {
    const client = new AccountServiceClient();
    const fetchProfile = vi.spyOn(client, "fetchDiverProfile");
    await start(client, false);
    expect(fetchProfile).not.toHaveBeenCalled();
    expect(preference.isLoading).toBe(false);
    act(() => preference.setPressureUnit("psi"));
    expect(preference).toMatchObject({ measurementSystem: "metric", pressureUnit: "psi" });
    act(() => preference.setMeasurementSystem("imperial"));
    expect(preference).toMatchObject({ measurementSystem: "imperial", pressureUnit: "psi" });
    act(() => preference.setMeasurementSystem("metric"));
    expect(preference.pressureUnit).toBe("bar");
  });
});
