import { useTranslation } from "react-i18next";
import { Field } from "../shared/Field";
import { NoteBox, Panel, ResultBox } from "../shared/Panel";
import { showPressure } from "./blendInputs";
import { BlendError, BlendStep, FieldGroup, PressureField } from "./BlendParts";
import { useNitroxBlend, type NitroxField } from "./useNitroxBlend";
import { unitSymbol } from "../../i18n";

const NITROX_ERRORS = [
  "targetPressureTooLow",
  "targetO2TooLow",
  "targetO2TooHigh",
  "cannotAchieveWithCurrentGas",
  "targetO2TooHighForAirTop",
];

/** Catalogue key of a nitrox blend's refusal; an unknown code reads "Invalid parameters". */
export const nitroxErrorKey = (code: string | null) =>
  code && NITROX_ERRORS.includes(code) ? `nitrox.errors.${code}` : "blending.errors.invalidParameters";

/** Oxygen first, then an air top-up, from the gas already in the cylinder to a target nitrox. */
export function NitroxBlending() {
  const { t } = useTranslation();
  const { draft, dispatch, result, pressureUnit } = useNitroxBlend();
  const set = (field: NitroxField) => (text: string) => dispatch({ type: "text", field, text });
  const p = (value: number) => `${showPressure(value)} ${pressureUnit}`;
  return (
    <div className="flex min-w-0 flex-col gap-4" data-testid="nitrox-blending">
      <Panel title={t("nitrox.title")} subtitle={t("nitrox.subtitle")}>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          <FieldGroup title={t("blending.currentTank")}>
            <PressureField
              label={t("nitrox.currentPressure")}
              value={draft.currentPressure}
              onChange={set("currentPressure")}
              testId="nitrox-current-pressure"
            />
            <Field
              label={t("nitrox.currentO2")}
              placeholder={t("mod.placeholder.o2")}
              suffix={unitSymbol("percent")}
              value={draft.currentO2}
              onChange={set("currentO2")}
              testId="nitrox-current-o2"
            />
          </FieldGroup>
          <FieldGroup title={t("blending.target")}>
            <PressureField
              label={t("nitrox.targetPressure")}
              value={draft.targetPressure}
              onChange={set("targetPressure")}
              testId="nitrox-target-pressure"
            />
            <Field
              label={t("nitrox.targetO2")}
              placeholder={t("mod.placeholder.o2")}
              suffix={unitSymbol("percent")}
              value={draft.targetO2}
              onChange={set("targetO2")}
              testId="nitrox-target-o2"
            />
          </FieldGroup>
        </div>
        {result?.isValid ? (
          <ResultBox title={t("blending.steps")} testId="nitrox-result">
            <ol className="flex flex-col gap-2">
              <BlendStep
                number={1}
                title={t("blending.addO2")}
                gas="O₂"
                add={`+${p(result.o2ToAdd)}`}
                reach={p(result.pressureAfterO2)}
                testId="nitrox-step-o2"
              />
              <BlendStep
                number={2}
                title={t("blending.topUpAir")}
                gas={t("blending.air")}
                add={`+${p(result.airToAdd)}`}
                reach={p(result.finalPressure)}
                testId="nitrox-step-air"
              />
            </ol>
            <p className="mt-2 text-sm text-fg" data-testid="nitrox-final">
              {t("blending.finalMix")}: {p(result.finalPressure)} @ {draft.targetO2}% O₂
            </p>
          </ResultBox>
        ) : result ? (
          <BlendError message={t(nitroxErrorKey(result.error))} />
        ) : null}
      </Panel>
      <NoteBox kind="warning" title={t("blending.safetyNotice")}>
        <p>{t("nitrox.safetyText")}</p>
      </NoteBox>
      <NoteBox kind="info" title={t("nitrox.aboutTitle")}>
        <p>{t("nitrox.aboutText")}</p>
      </NoteBox>
    </div>
  );
}
