/** The diver's planning defaults: every tool that plans or computes gas starts from them. */
import { useEffect, useReducer, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import {
  accountServiceClient,
  errorMessageFor,
  type AccountServiceClient,
} from "../../account/client/AccountServiceClient";
import type { DiverProfile, MeasurementSystem } from "../../account/client/types";
import { PROFILE_NUMBER_FIELDS, PROFILE_SWITCH_FIELDS, type ProfileSection } from "../../account/diverProfileFields";
import { useAuth } from "../../account/session/AuthSession";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { Button, Card, Spinner, Switch } from "../../shell/components";
import { showToast } from "../../shell/toast";
import { bothGasSwitchesOn, draftReducer } from "./profileDraft";
import { ProfileNumberField } from "./ProfileNumberField";
import { UnsavedChangesDialog } from "./UnsavedChangesDialog";
import { useUnsavedChangesGuard } from "./useUnsavedChangesGuard";

/** Catalogue keys of the labels under `diverProfile.`, by wire name. */
const LABELS: Record<string, string> = {
  sac_rate: "sacRate",
  deco_sac_rate: "decoSacRate",
  gf_low: "gfLow",
  gf_high: "gfHigh",
  active_ppo2: "activePPO2",
  deco_ppo2: "decoPPO2",
  descent_speed: "descentSpeed",
  ascent_speed: "ascentSpeed",
  ascent_speed_between_deco_stops: "ascentSpeedBetweenDecoStops",
  last_stop_depth: "lastStopDepth",
  deco_stops_distance: "decoStopsDistance",
  gas_switch_duration: "gasSwitchDuration",
  switch_deco_gas_on_mod: "switchDecoGasOnMOD",
  switch_deco_gas_at_first_stop: "switchDecoGasAtFirstStop",
  round_stops_to_minutes: "roundStopsToMinutes",
  descent_included_in_bottom_time: "descentIncludedInBottomTime",
};

const SECTIONS: ProfileSection[] = ["sacRates", "gradientFactors", "ppo2Settings", "speedSettings", "decoSettings"];

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Card title={title}>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">{children}</div>
    </Card>
  );
}

type Load = { state: "loading" } | { state: "failed" } | { state: "ready" };

export function DiverProfileScreen({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const { setMeasurementSystem } = useMeasurementPreference();
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [draft, dispatch] = useReducer(draftReducer, { record: {} as DiverProfile, dirty: false });
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const guard = useUnsavedChangesGuard(draft.dirty);

  useEffect(() => {
    if (!token) return;
    let current = true;
    setLoad({ state: "loading" });
    client.fetchDiverProfile(token).then(
      (record) => {
        if (!current) return;
        dispatch({ type: "loaded", record });
        setLoad({ state: "ready" });
      },
      (error) => {
        if (!current) return;
        console.error("Failed to load diver profile:", error);
        setLoad({ state: "failed" });
      },
    );
    return () => {
      current = false;
    };
  }, [token, client]);

  if (load.state === "loading") return <Spinner label={t("common.loading")} />;
  if (load.state === "failed") {
    return (
      <p role="alert" className="text-red-600 dark:text-red-400">
        {t("diverProfile.error.load_failed")}
      </p>
    );
  }

  const record = draft.record;
  const save = async () => {
    setMessage(null);
    if (bothGasSwitchesOn(record)) {
      setMessage(t("diverProfile.error.both_gas_switch"));
      return;
    }
    if (!token) return;
    setSaving(true);
    try {
      const saved = await client.updateDiverProfile(token, record);
      dispatch({ type: "loaded", record: saved });
      setMeasurementSystem(saved.measurement_system === "imperial" ? "imperial" : "metric");
      showToast(t("diverProfile.updated"), "success");
    } catch (error) {
      setMessage(errorMessageFor(error, t));
    } finally {
      setSaving(false);
    }
  };

  const systemCard = (system: MeasurementSystem) => {
    const chosen = record.measurement_system === system;
    return (
      <button
        key={system}
        type="button"
        aria-pressed={chosen}
        onClick={() => dispatch({ type: "system", system })}
        className={`flex flex-col items-start gap-1 rounded-lg border-2 p-4 text-left transition-colors focus-ring ${
          chosen ? "border-accent bg-accent/10" : "border-line hover:bg-surface-2"
        }`}
      >
        <span className="font-semibold text-fg">{t(`diverProfile.${system}System`)}</span>
        <span className="text-sm text-muted">{t(`diverProfile.${system}Description`)}</span>
      </button>
    );
  };

  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-4" data-testid="diver-profile">
      <Card title={t("diverProfile.measurementSystem")}>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">{(["metric", "imperial"] as const).map(systemCard)}</div>
      </Card>
      {SECTIONS.map((section) => (
        <Section key={section} title={t(`diverProfile.${section}`)}>
          {PROFILE_NUMBER_FIELDS.filter((spec) => spec.section === section).map((spec) => (
            <ProfileNumberField
              key={spec.field}
              label={t(`diverProfile.${LABELS[spec.field]}`)}
              unit={spec.unit}
              value={Number(record[spec.field])}
              bounds={spec.profile}
              decimals={spec.decimals}
              onValue={(value) => dispatch({ type: "number", field: spec.field, value })}
            />
          ))}
        </Section>
      ))}
      {(
        [
          ["gasSwitchStrategy", PROFILE_SWITCH_FIELDS.slice(0, 2)],
          ["otherPreferences", PROFILE_SWITCH_FIELDS.slice(2)],
        ] as const
      ).map(([title, switches]) => (
        <Card key={title} title={t(`diverProfile.${title}`)}>
          <div className="flex flex-col gap-3">
            {switches.map((spec) => (
              <Switch
                key={spec.field}
                label={t(`diverProfile.${LABELS[spec.field]}`)}
                checked={record[spec.field] === true}
                onChange={(on) => dispatch({ type: "switch", field: spec.field, on })}
              />
            ))}
          </div>
        </Card>
      ))}
      {message ? (
        <p
          role="alert"
          className="rounded-md border border-red-500 bg-red-500/10 p-3 text-sm text-red-700 dark:text-red-300"
        >
          {message}
        </p>
      ) : null}
      <div className="flex justify-end">
        <Button variant="primary" disabled={saving} onClick={() => void save()}>
          {saving ? t("common.saving") : t("common.save")}
        </Button>
      </div>
      <UnsavedChangesDialog guard={guard} />
    </div>
  );
}
