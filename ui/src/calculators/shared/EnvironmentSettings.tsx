import { useState, type ReactNode } from "react";
import { AlertTriangle } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { Environment } from "../../engine/engine";
import { Field } from "./Field";
import { Panel } from "./Panel";
import { unitSymbol } from "../../i18n";

/** Highest altitude the editor accepts, in metres. */
const MAX_ALTITUDE = 4000;

/** The altitude a typed text reports: its leading whole number, 0 when there is none, kept to 0..4000. */
export function altitudeFromText(text: string): number {
  const value = Number.parseInt(text.trim(), 10);
  if (!Number.isFinite(value)) return 0;
  return Math.min(MAX_ALTITUDE, Math.max(0, value));
}

export interface EnvironmentSettingsProps {
  environment: Environment;
  onChange: (environment: Environment) => void;
}

/** The water-type and altitude editor; each change is reported as a whole new environment. */
export function EnvironmentSettings({ environment, onChange }: EnvironmentSettingsProps) {
  const { t } = useTranslation();
  const [altitudeText, setAltitudeText] = useState(environment.altitude > 0 ? String(environment.altitude) : "");
  const waterButton = (waterType: "salt" | "fresh", label: string) => {
    const active = (environment.waterType === "fresh" ? "fresh" : "salt") === waterType;
    return (
      <button
        type="button"
        aria-pressed={active}
        onClick={() => onChange({ ...environment, waterType })}
        className={`h-10 flex-1 rounded-md border px-3 text-sm font-medium transition-colors duration-150 focus-ring ${
          active
            ? "border-[var(--vz-accent-text)] bg-accent/15 text-fg"
            : "border-line bg-surface-2 text-muted hover:bg-surface-3"
        }`}
      >
        {label}
      </button>
    );
  };
  return (
    <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
      <div role="group" aria-labelledby="environment-water-type" className="flex min-w-0 flex-col gap-1">
        <span id="environment-water-type" className="text-sm font-medium text-fg">
          {t("environment.waterType")}
        </span>
        <div className="flex gap-2">
          {waterButton("salt", t("environment.saltWater"))}
          {waterButton("fresh", t("environment.freshWater"))}
        </div>
      </div>
      <div className="flex min-w-0 flex-col gap-1">
        <Field
          label={t("environment.altitude")}
          value={altitudeText}
          placeholder="0"
          suffix={unitSymbol("m")}
          inputMode="numeric"
          testId="environment-altitude"
          onChange={(text) => {
            setAltitudeText(text);
            onChange({ ...environment, altitude: altitudeFromText(text) });
          }}
          onBlur={() => setAltitudeText((text) => (text.trim() === "" ? "" : String(altitudeFromText(text))))}
        />
        {environment.altitude > 0 ? (
          <p className="flex items-center gap-1 text-xs text-amber-700 dark:text-amber-300">
            <AlertTriangle size={14} aria-hidden="true" />
            {t("environment.altitudeWarning")}
          </p>
        ) : null}
      </div>
    </div>
  );
}

/** Salt water at sea level, where every tool screen starts. */
export const DEFAULT_ENVIRONMENT: Environment = { waterType: "salt", altitude: 0 };

/** The "Dive Parameters" card that holds the environment editor on the tool screens. */
export function DiveParametersPanel({
  environment,
  onChange,
  children,
}: EnvironmentSettingsProps & { children?: ReactNode }) {
  const { t } = useTranslation();
  return (
    <Panel title={t("successiveDives.diveParameters")} testId="dive-parameters">
      <EnvironmentSettings environment={environment} onChange={onChange} />
      {children}
    </Panel>
  );
}
