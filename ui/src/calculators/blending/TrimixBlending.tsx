import { useTranslation } from "react-i18next";
import { Field } from "../shared/Field";
import { NoteBox, Panel, ResultBox } from "../shared/Panel";
import { showPressure } from "./blendInputs";
import { BlendError, BlendStep, FieldGroup, PressureField } from "./BlendParts";
import { nitrogenText, useTrimixBlend, type TrimixDraft, type TrimixField } from "./useTrimixBlend";

const TRIMIX_ERRORS = [
  "targetPressureTooLow",
  "gasPercentageExceeds100",
  "cannotAchieveO2",
  "cannotAchieveHe",
  "cannotTopWithAir",
];

/** Catalogue key of a trimix blend's refusal; an unknown code reads "Invalid parameters". */
export const trimixErrorKey = (code: string | null) =>
  code && TRIMIX_ERRORS.includes(code) ? `trimix.errors.${code}` : "blending.errors.invalidParameters";

function MixFields({
  group,
  draft,
  set,
}: {
  group: "current" | "target";
  draft: TrimixDraft;
  set: (field: TrimixField) => (text: string) => void;
}) {
  const { t } = useTranslation();
  const o2 = group === "current" ? "currentO2" : "targetO2";
  const he = group === "current" ? "currentHe" : "targetHe";
  const pressure = group === "current" ? "currentPressure" : "targetPressure";
  return (
    <FieldGroup title={t(group === "current" ? "blending.currentTank" : "blending.target")}>
      <PressureField
        label={t("trimix.pressure")}
        value={draft[pressure]}
        onChange={set(pressure)}
        testId={`trimix-${group}-pressure`}
      />
      <div className="grid grid-cols-3 gap-2">
        <Field
          label="O₂ %"
          placeholder={t("mod.placeholder.o2")}
          value={draft[o2]}
          onChange={set(o2)}
          testId={`trimix-${group}-o2`}
        />
        <Field
          label="He %"
          placeholder={t("end.placeholder.helium")}
          value={draft[he]}
          onChange={set(he)}
          testId={`trimix-${group}-he`}
        />
        <div className="flex min-w-0 flex-col gap-1">
          <span id={`trimix-${group}-n2-label`} className="text-sm font-medium text-fg">
            N₂ %
          </span>
          <output
            aria-labelledby={`trimix-${group}-n2-label`}
            className="flex h-10 items-center rounded-md border border-line bg-surface-2 px-3 text-sm tabular-nums text-muted"
            data-testid={`trimix-${group}-n2`}
          >
            {nitrogenText(draft[o2], draft[he])}
          </output>
        </div>
      </div>
    </FieldGroup>
  );
}

/** Oxygen, then helium, then an air top-up, from the gas in the cylinder to a target trimix. */
export function TrimixBlending() {
  const { t } = useTranslation();
  const { draft, dispatch, result, pressureUnit } = useTrimixBlend();
  const set = (field: TrimixField) => (text: string) => dispatch({ type: "text", field, text });
  const p = (value: number) => `${showPressure(value)} ${pressureUnit}`;
  return (
    <div className="flex min-w-0 flex-col gap-4" data-testid="trimix-blending">
      <Panel title={t("trimix.title")} subtitle={t("trimix.subtitle")}>
        <div className="grid grid-cols-1 gap-3">
          <MixFields group="current" draft={draft} set={set} />
          <MixFields group="target" draft={draft} set={set} />
        </div>
        {result?.isValid ? (
          <ResultBox title={t("blending.steps")} testId="trimix-result">
            <ol className="flex flex-col gap-2">
              <BlendStep
                number={1}
                title={t("blending.addO2")}
                gas="O₂"
                add={`+${p(result.o2ToAdd)}`}
                reach={p(result.pressureAfterO2)}
                testId="trimix-step-o2"
              />
              <BlendStep
                number={2}
                title={t("trimix.addHe")}
                gas="He"
                add={`+${p(result.heToAdd)}`}
                reach={p(result.pressureAfterHe)}
                testId="trimix-step-he"
              />
              <BlendStep
                number={3}
                title={t("blending.topUpAir")}
                gas={t("blending.air")}
                add={`+${p(result.airToAdd)}`}
                reach={p(result.finalPressure)}
                testId="trimix-step-air"
              />
            </ol>
            <p className="mt-2 text-sm text-fg" data-testid="trimix-final">
              {t("blending.finalMix")}: {p(result.finalPressure)} @ {draft.targetO2}/{draft.targetHe}{" "}
              <span className="text-muted">{t("trimix.mixNote")}</span>
            </p>
          </ResultBox>
        ) : result ? (
          <BlendError message={t(trimixErrorKey(result.error))} />
        ) : null}
      </Panel>
      <NoteBox kind="warning" title={t("blending.safetyNotice")}>
        <p>{t("trimix.safetyText")}</p>
      </NoteBox>
    </div>
  );
}
