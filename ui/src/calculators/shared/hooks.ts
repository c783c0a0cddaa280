// What the calculator screens take from the session: the diver profile that seeds some fields, and
// the moments the measurement preference changes while a screen is shown.
import { useEffect, useRef, useState } from "react";
import { accountServiceClient } from "../../account/client/AccountServiceClient";
import type { DiverProfile, MeasurementSystem } from "../../account/client/types";
import { useAuth } from "../../account/session/AuthSession";
import { useMeasurementPreference, type PressureUnit } from "../../account/session/MeasurementPreference";

/**
 * The signed-in user's diver profile, fetched once per session token; null until it arrives or when
 * the fetch fails (the failure only goes to the diagnostic log: the screen works as without one).
 */
export function useDiverProfile(): DiverProfile | null {
  const { token } = useAuth();
  const [profile, setProfile] = useState<DiverProfile | null>(null);
  useEffect(() => {
    if (!token) return;
    let current = true;
    accountServiceClient.fetchDiverProfile(token).then(
      (fetched) => {
        if (current) setProfile(fetched);
      },
      (error: unknown) => {
        if (current) console.error("Failed to load diver profile:", error);
      },
    );
    return () => {
      current = false;
    };
  }, [token]);
  return profile;
}

/** Calls `onChange` after each change of `value` while the screen is shown (not for its first value). */
function useChangeOf<T>(value: T, onChange: (value: T) => void): void {
  const seen = useRef(value);
  const latest = useRef(onChange);
  latest.current = onChange;
  useEffect(() => {
    if (Object.is(seen.current, value)) return;
    seen.current = value;
    latest.current(value);
  }, [value]);
}

/** Runs `onChange` whenever the measurement system changes while the screen is shown. */
export function useMeasurementSystemChange(onChange: (system: MeasurementSystem) => void): void {
  useChangeOf(useMeasurementPreference().measurementSystem, onChange);
}

/** Runs `onChange` whenever the application's pressure unit changes while the screen is shown. */
export function usePressureUnitChange(onChange: (unit: PressureUnit) => void): void {
  useChangeOf(useMeasurementPreference().pressureUnit, onChange);
}
