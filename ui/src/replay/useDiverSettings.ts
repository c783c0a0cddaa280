// The diver's planner settings, read from the diver profile the way a new plan is seeded: the
// engine's defaults until the profile has answered, then every setting the profile holds.
import { useEffect, useState } from "react";
import { accountServiceClient } from "../account/client/AccountServiceClient";
import { settingsFromProfile } from "../account/diverProfileFields";
import { useAuth } from "../account/session/AuthSession";
import { defaultPlannerSettings } from "../engine/engine";
import type { PlannerSettings } from "../engine/types";

export function useDiverSettings(): PlannerSettings {
  const { token } = useAuth();
  const [settings, setSettings] = useState<PlannerSettings>(() => defaultPlannerSettings());
  useEffect(() => {
    if (!token) return;
    let current = true;
    accountServiceClient.fetchDiverProfile(token).then(
      (profile) => {
        if (current) setSettings(settingsFromProfile(profile, profile.measurement_system, defaultPlannerSettings()));
      },
      (error: unknown) => {
        if (current) console.error("Failed to load diver profile:", error);
      },
    );
    return () => {
      current = false;
    };
  }, [token]);
  return settings;
}
