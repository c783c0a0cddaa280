import { useId, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import type { NoDecoLimit } from "../../engine/engine";
import { DiveParametersPanel } from "../shared/EnvironmentSettings";
import { Field } from "../shared/Field";
import { Figure, NoteBox, Panel, ResultBox } from "../shared/Panel";
import { UnitButton } from "../shared/UnitButton";
import { UNIT_LABELS } from "../shared/units";
import { NoDecoBasisLine } from "../shared/NoDecoBasisLine";
import {
  GF_PRESETS,
  useGradientFactors,
  type GradientFactorsAction,
  type GradientFactorsDraft,
} from "./useGradientFactors";

interface Props {
  draft: GradientFactorsDraft;
  dispatch: Dispatch<GradientFactorsAction>;
}

function Presets({ draft, dispatch }: Props) {
  const { t } = useTranslation();
  return (
    <div role="group" aria-labelledby="gf-presets" className="flex flex-col gap-1">
      <span id="gf-presets" className="text-sm font-medium text-fg">
        {t("gradientFactors.presets")}
      </span>
      <div className="grid grid-cols-2 gap-2 sm:grid-cols-3">
        {GF_PRESETS.map((preset) => {
          const active = preset.low === draft.gfLow && preset.high === draft.gfHigh;
          return (
            <button
              key={preset.captionKey}
              type="button"
              aria-pressed={active}
              onClick={() => dispatch({ type: "preset", low: preset.low, high: preset.high })}
              className={`flex flex-col items-start rounded-md border px-3 py-2 text-left focus-ring ${
                active ? "border-[var(--vz-accent-text)] bg-accent/15" : "border-line bg-surface-2 hover:bg-surface-3"
              }`}
            >
              <span className="text-sm font-semibold tabular-nums text-fg">
                {preset.low}/{preset.high}
              </span>
              <span className="text-xs text-muted">{t(preset.captionKey)}</span>
            </button>
          );
        })}
      </div>
    </div>
  );
}

function GfSlider({
  label,
  value,
  onChange,
  testId,
}: {
  label: string;
  value: number;
  onChange: (v: number) => void;
  testId: string;
}) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="flex justify-between text-sm font-medium text-fg">
        <span>{label}</span>
        <span className="tabular-nums">{value}%</span>
      </label>
      <input
        id={id}
        type="range"
        min={10}
        max={100}
        step={5}
        value={value}
        data-testid={testId}
        onChange={(e) => onChange(Number(e.target.value))}
        className="w-full accent-[var(--color-accent)]"
      />
      <div className="flex justify-between text-xs text-muted" aria-hidden="true">
        <span>10%</span>
        <span>100%</span>
      </div>
    </div>
  );
}

function LimitResult({ limit }: { limit: NoDecoLimit }) {
  const { t } = useTranslation();
  return (
    <ResultBox title={t("gradientFactors.results")} testId="ndl-result">
      {limit.unlimited ? (
        <Figure value="∞" unit={t("gradientFactors.unlimited")} testId="ndl-value" />
      ) : (
        <Figure value={String(limit.minutes ?? 0)} unit={t("gradientFactors.minutes")} testId="ndl-value" />
      )}
    </ResultBox>
  );
}

/** The no-decompression limit of one depth and mix under a chosen GF High. */
export function GradientFactorsScreen() {
  const { t } = useTranslation();
  const { draft, dispatch, limit } = useGradientFactors();
  return (
    <div className="flex flex-col gap-4">
      <DiveParametersPanel
        environment={draft.environment}
        onChange={(environment) => dispatch({ type: "environment", environment })}
      />
      <Panel title={t("gradientFactors.title")} subtitle={t("gradientFactors.subtitle")} testId="gf-panel">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <Field
            label={t("conversions.depth.title")}
            placeholder={t("mod.placeholder.depth")}
            value={draft.depthText}
            testId="gf-depth"
            onChange={(text) => dispatch({ type: "depth", text })}
            unitButton={
              <UnitButton
                label={UNIT_LABELS[draft.depthUnit]}
                testId="gf-depth-unit"
                onClick={() => dispatch({ type: "switchDepthUnit" })}
              />
            }
          />
          <Field
            label={t("gradientFactors.o2Percentage")}
            placeholder={t("mod.placeholder.o2")}
            value={draft.o2Text}
            inputMode="numeric"
            testId="gf-o2"
            onChange={(text) => dispatch({ type: "o2", text })}
            onBlur={() => dispatch({ type: "o2Left" })}
          />
        </div>
        <Presets draft={draft} dispatch={dispatch} />
        <GfSlider
          label={t("gradientFactors.lowGF")}
          value={draft.gfLow}
          testId="gf-low"
          onChange={(value) => dispatch({ type: "gfLow", value })}
        />
        <GfSlider
          label={t("gradientFactors.highGF")}
          value={draft.gfHigh}
          testId="gf-high"
          onChange={(value) => dispatch({ type: "gfHigh", value })}
        />
        <p className="text-sm text-muted" data-testid="gf-settings">
          {t("gradientFactors.gfSettings", { low: draft.gfLow, high: draft.gfHigh })}
        </p>
        {limit ? <LimitResult limit={limit} /> : null}
        {limit ? <NoDecoBasisLine basis={limit.basis} depthUnit={draft.depthUnit} testId="ndl-basis" /> : null}
        <p className="text-xs text-muted" data-testid="ndl-definition">
          {t("gradientFactors.limitDefinition")}
        </p>
      </Panel>
      <NoteBox kind="warning" title={t("gradientFactors.warningTitle")}>
        <p>{t("gradientFactors.warningText")}</p>
        <p>{t("gradientFactors.noDescentTime")}</p>
      </NoteBox>
      <NoteBox kind="info" title={t("gradientFactors.infoTitle")}>
        <p>{t("gradientFactors.infoText")}</p>
      </NoteBox>
    </div>
  );
}
