import { ChevronDown } from "lucide-react";
import { useId, useState, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import { Card } from "../../shell/components/Card";
import { InfoTip } from "../../shell/components/InfoTip";
import { NumberInput } from "../../shell/components/NumberInput";
import { Switch } from "../../shell/components/Switch";
import type { PlannerSettings } from "../../engine/engine";
import type { PlannerAction } from "../state/reducer";
import type { CircuitType } from "../state/types";
import { SETTINGS_SECTIONS, boundsFor, shownSetting, storedSetting, type SettingsField } from "./settingsFields";
import { unitSymbol } from "../../i18n";

const key = (name: string, part: "label" | "hint" | "tip") => `planner.settings.fields.${name}.${part}`;

function SettingRow({
  field,
  settings,
  dispatch,
}: {
  field: SettingsField;
  settings: PlannerSettings;
  dispatch: Dispatch<PlannerAction>;
}) {
  const { t } = useTranslation();
  const id = useId();
  const imperial = settings.useImperial;
  const label = (
    <span className="flex items-center gap-1.5">
      <label id={`${id}-name`} htmlFor={id} className="text-sm font-medium text-fg">
        {t(key(field.name, "label"))}
      </label>
      <InfoTip text={t(key(field.name, "tip"))} />
    </span>
  );
  const hint = field.hasHint ? (
    <span id={`${id}-hint`} className="text-xs text-muted">
      {t(key(field.name, "hint"))}
    </span>
  ) : null;
  if (field.kind === "switch") {
    return (
      <div className="col-span-full flex items-start justify-between gap-3 py-1">
        <div className="flex flex-col">
          {label}
          {hint}
        </div>
        <Switch
          id={id}
          labelledBy={`${id}-name`}
          describedBy={field.hasHint ? `${id}-hint` : undefined}
          checked={settings[field.setting]}
          onChange={(checked) => dispatch({ type: "updateSettings", changes: { [field.setting]: checked } })}
        />
      </div>
    );
  }
  const bounds = boundsFor(field, imperial);
  return (
    <div className="flex flex-col gap-1 py-1">
      {label}
      <NumberInput
        id={id}
        value={shownSetting(field, settings[field.setting], imperial)}
        min={bounds.min}
        max={bounds.max}
        step={bounds.step}
        decimals={field.decimals}
        unit={unitSymbol(bounds.unit)}
        onChange={(shown) =>
          dispatch({ type: "updateSettings", changes: { [field.setting]: storedSetting(field, shown, imperial) } })
        }
      />
      {hint}
    </div>
  );
}

/** "Plan Settings": the per-plan settings, collapsed until opened. */
export function PlanSettingsPanel({
  settings,
  circuitType,
  dispatch,
}: {
  settings: PlannerSettings;
  circuitType: CircuitType;
  dispatch: Dispatch<PlannerAction>;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const bodyId = useId();
  const sections = SETTINGS_SECTIONS.filter((s) => circuitType === "open" || !s.openCircuitOnly);
  return (
    <Card data-testid="plan-settings">
      <button
        type="button"
        aria-expanded={open}
        aria-controls={bodyId}
        onClick={() => setOpen((v) => !v)}
        className="flex w-full items-center justify-between gap-2 rounded-md text-left focus-ring"
      >
        <span>
          <span className="block text-base font-semibold text-fg">{t("planner.settings.title")}</span>
          <span className="block text-sm text-muted">{t("planner.settings.subtitle")}</span>
        </span>
        <ChevronDown
          size={18}
          aria-hidden="true"
          className={`shrink-0 text-muted transition-transform duration-150 ${open ? "rotate-180" : ""}`}
        />
      </button>
      {open ? (
        <div id={bodyId} className="mt-4 space-y-4">
          <p className="text-sm text-muted">{t("planner.settings.note")}</p>
          <fieldset className="rounded-md border border-line p-3">
            <legend className="px-1 text-xs font-semibold uppercase tracking-wide text-muted">
              {t("planner.settings.sections.units")}
            </legend>
            <div className="flex items-start justify-between gap-3">
              <div className="flex flex-col">
                <span className="flex items-center gap-1.5">
                  <Switch
                    checked={settings.useImperial}
                    label={t(key("imperialUnits", "label"))}
                    onChange={(useImperial) => dispatch({ type: "updateSettings", changes: { useImperial } })}
                  />
                  <InfoTip text={t(key("imperialUnits", "tip"))} />
                </span>
                <span className="text-xs text-muted">
                  {t(
                    settings.useImperial
                      ? "planner.settings.fields.imperialUnits.hintOn"
                      : "planner.settings.fields.imperialUnits.hintOff",
                  )}
                </span>
              </div>
            </div>
          </fieldset>
          <div className="grid gap-4 xl:grid-cols-2">
            {sections.map((section) => (
              <fieldset key={section.name} className="rounded-md border border-line p-3">
                <legend className="px-1 text-xs font-semibold uppercase tracking-wide text-muted">
                  {t(`planner.settings.sections.${section.name}`)}
                </legend>
                <div className="grid gap-2 sm:grid-cols-2">
                  {section.fields.map((field) => (
                    <SettingRow key={field.setting} field={field} settings={settings} dispatch={dispatch} />
                  ))}
                </div>
              </fieldset>
            ))}
          </div>
        </div>
      ) : null}
    </Card>
  );
}
