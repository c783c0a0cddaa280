/**
 * The metric/imperial preference and the pressure unit every screen reads. It follows the diver
 * profile whenever the session changes; the blending calculators may change the pressure unit for
 * the rest of the run.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { accountServiceClient, type AccountServiceClient } from "../client/AccountServiceClient";
import type { MeasurementSystem } from "../client/types";
import { useAuth } from "./AuthSession";

export type PressureUnit = "bar" | "psi";

export interface MeasurementPreferenceValue {
  measurementSystem: MeasurementSystem;
  pressureUnit: PressureUnit;
  isLoading: boolean;
  setMeasurementSystem(system: MeasurementSystem): void;
  setPressureUnit(unit: PressureUnit): void;
}

/** The pressure unit that goes with a measurement system. */
export function pressureUnitFor(system: string): PressureUnit {
  return system === "imperial" ? "psi" : "bar";
}

const MeasurementContext = createContext<MeasurementPreferenceValue | null>(null);

export function MeasurementPreferenceProvider({
  children,
  client = accountServiceClient,
}: {
  children?: ReactNode;
  client?: AccountServiceClient;
}) {
  const { status, isAuthenticated, token } = useAuth();
  const [measurementSystem, setSystem] = useState<MeasurementSystem>("metric");
  const [pressureUnit, setPressureUnit] = useState<PressureUnit>("bar");
  const [isLoading, setIsLoading] = useState(true);

  const setMeasurementSystem = useCallback((system: MeasurementSystem) => {
    setSystem(system);
    setPressureUnit(pressureUnitFor(system));
  }, []);

  useEffect(() => {
    if (status === "loading") return;
    if (!isAuthenticated || !token) {
      setIsLoading(false);
      return;
    }
    let current = true;
    client.fetchDiverProfile(token).then(
      (profile) => {
        if (!current) return;
        setMeasurementSystem(profile.measurement_system === "imperial" ? "imperial" : "metric");
        setIsLoading(false);
      },
      (error) => {
        if (!current) return;
        console.error("Failed to load measurement system:", error);
        setMeasurementSystem("metric");
        setIsLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [status, isAuthenticated, token, client, setMeasurementSystem]);

  const value = useMemo(
    () => ({ measurementSystem, pressureUnit, isLoading, setMeasurementSystem, setPressureUnit }),
    [measurementSystem, pressureUnit, isLoading, setMeasurementSystem],
  );
  return <MeasurementContext.Provider value={value}>{children}</MeasurementContext.Provider>;
}

export function useMeasurementPreference(): MeasurementPreferenceValue {
  const value = useContext(MeasurementContext);
  if (!value) throw new Error("useMeasurementPreference must be used inside MeasurementPreferenceProvider");
  return value;
}
