import type { Dispatch } from "react";
import { useTranslation } from "react-i18next";
import type { BestMixResult, DepthFigure } from "../../engine/engine";
import { Switch } from "../../shell/components/Switch";
import { Field } from "../shared/Field";
import { Figure, Panel, ResultBox } from "../shared/Panel";
import { UnitButton } from "../shared/UnitButton";
import { UNIT_LABELS } from "../shared/units";
import { ppo2Warning, type DepthPanel, type GasCalculatorAction, type GasCalculatorDraft } from "./useGasCalculator";

interface PanelProps {
  draft: GasCalculatorDraft;
  dispatch: Dispatch<GasCalculatorAction>;
}

/** A depth result in metres and feet. */
function DepthFigures({ title, figure, testId }: { title: string; figure: DepthFigure; testId: string }) {
  const { t } = useTranslation();
  return (
    <ResultBox title={title} testId={testId}>
      <div className="grid grid-cols-2 gap-2">
        <div>
          <p className="text-xs text-muted">{t("conversions.depth.meters")}</p>
          <Figure value={figure.metersText} testId={`${testId}-meters`} />
        </div>
        <div>
          <p className="text-xs text-muted">{t("conversions.depth.feet")}</p>
          <Figure value={figure.feetText} testId={`${testId}-feet`} />
        </div>
      </div>
    </ResultBox>
  );
}

/** The depth field of a panel with its unit button. */
function DepthField({ panel, draft, dispatch }: PanelProps & { panel: DepthPanel }) {
  const { t } = useTranslation();
  const entry = draft.depths[panel];
  return (
    <Field
      label={t("conversions.depth.title")}
      placeholder={t("mod.placeholder.depth")}
      value={entry.text}
      testId={`${panel}-depth`}
      onChange={(text) => dispatch({ type: "depth", panel, text })}
      unitButton={
        <UnitButton
          label={UNIT_LABELS[entry.unit]}
          testId={`${panel}-depth-unit`}
          onClick={() => dispatch({ type: "switchDepthUnit", panel })}
        />
      }
    />
  );
}

export function ModPanel({ draft, dispatch, figure }: PanelProps & { figure: DepthFigure | null }) {
  const { t } = useTranslation();
  const warning = ppo2Warning(draft.modPpo2);
  return (
    <Panel title={t("mod.title")} subtitle={t("mod.subtitle")} testId="mod-panel">
      <Field
        label={t("mod.oxygenPercentage")}
        placeholder={t("mod.placeholder.o2")}
        value={draft.modO2}
        testId="mod-o2"
        onChange={(text) => dispatch({ type: "text", field: "modO2", text })}
      />
      <Field
        label={t("mod.maxPPO2")}
        placeholder="1.4"
        value={draft.modPpo2}
        testId="mod-ppo2"
        invalid={warning !== null}
        message={warning === "tooHigh" ? t("mod.ppo2TooHigh") : warning === "tooLow" ? t("mod.ppo2TooLow") : undefined}
        onChange={(text) => dispatch({ type: "text", field: "modPpo2", text })}
      />
      {figure ? <DepthFigures title={t("mod.results")} figure={figure} testId="mod-result" /> : null}
    </Panel>
  );
}

export function BestMixPanel({ draft, dispatch, result }: PanelProps & { result: BestMixResult | null }) {
  const { t } = useTranslation();
  const label =
    result?.label === "hypoxic"
      ? t("bestMix.hypoxicMix")
      : result?.label === "air"
        ? "AIR"
        : result
          ? `EAN ${result.eanNumber}`
          : "";
  return (
    <Panel title={t("bestMix.title")} subtitle={t("bestMix.subtitle")} testId="best-mix-panel">
      <DepthField panel="bestMix" draft={draft} dispatch={dispatch} />
      <Field
        label={t("mod.maxPPO2")}
        placeholder="1.4"
        value={draft.bestMixPpo2}
        testId="best-mix-ppo2"
        invalid={ppo2Warning(draft.bestMixPpo2) !== null}
        onChange={(text) => dispatch({ type: "text", field: "bestMixPpo2", text })}
      />
      {result ? (
        <ResultBox title={t("bestMix.results")} testId="best-mix-result">
          <p className="text-sm font-semibold text-[var(--vz-accent-text)]" data-testid="best-mix-label">
            {label}
          </p>
          <p>
            <Figure value={result.percentText} testId="best-mix-percent" />
            <span className="ml-1 text-sm text-muted">% {t("bestMix.oxygenLabel")}</span>
          </p>
        </ResultBox>
      ) : null}
    </Panel>
  );
}

export function EadPanel({ draft, dispatch, figure }: PanelProps & { figure: DepthFigure | null }) {
  const { t } = useTranslation();
  return (
    <Panel title={t("ead.title")} subtitle={t("ead.subtitle")} testId="ead-panel">
      <DepthField panel="ead" draft={draft} dispatch={dispatch} />
      <Field
        label={t("mod.oxygenPercentage")}
        placeholder={t("mod.placeholder.o2")}
        value={draft.eadO2}
        testId="ead-o2"
        onChange={(text) => dispatch({ type: "text", field: "eadO2", text })}
      />
      {figure ? <DepthFigures title={t("ead.results")} figure={figure} testId="ead-result" /> : null}
    </Panel>
  );
}

export function EndPanel({ draft, dispatch, figure }: PanelProps & { figure: DepthFigure | null }) {
  const { t } = useTranslation();
  return (
    <Panel title={t("end.title")} subtitle={t("end.subtitle")} testId="end-panel">
      <DepthField panel="end" draft={draft} dispatch={dispatch} />
      <Field
        label={t("mod.oxygenPercentage")}
        placeholder={t("mod.placeholder.o2")}
        value={draft.endO2}
        testId="end-o2"
        onChange={(text) => dispatch({ type: "text", field: "endO2", text })}
      />
      <Switch
        label={t("end.trimixMode")}
        checked={draft.endTrimix}
        onChange={(on) => dispatch({ type: "trimix", on })}
      />
      {draft.endTrimix ? (
        <>
          <Field
            label={t("end.helium")}
            placeholder={t("end.placeholder.helium")}
            value={draft.endHe}
            testId="end-he"
            onChange={(text) => dispatch({ type: "text", field: "endHe", text })}
          />
          <Switch
            label={t("end.oxygenNarcotic")}
            checked={draft.endOxygenNarcotic}
            onChange={(on) => dispatch({ type: "oxygenNarcotic", on })}
          />
        </>
      ) : null}
      {figure ? <DepthFigures title={t("end.results")} figure={figure} testId="end-result" /> : null}
      <p className="text-xs text-muted" data-testid="end-assumption">
        {t(draft.endOxygenNarcotic ? "end.assumption.oxygenNarcotic" : "end.assumption.nitrogenOnly")}
      </p>
    </Panel>
  );
}
