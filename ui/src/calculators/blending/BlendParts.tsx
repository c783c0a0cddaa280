import { AlertTriangle, ArrowRight } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useMeasurementPreference } from "../../account/session/MeasurementPreference";
import { localizeNumbersIn } from "../../i18n";
import { Field } from "../shared/Field";
import { UnitButton } from "../shared/UnitButton";
import { otherPressureUnit } from "../shared/units";

/** A pressure field of a blending tool, with the button that switches the application's pressure unit. */
export function PressureField({
  label,
  value,
  onChange,
  testId,
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  testId: string;
}) {
  const { t } = useTranslation();
  const { pressureUnit, setPressureUnit } = useMeasurementPreference();
  return (
    <Field
      label={label}
      placeholder={t("blending.placeholder.pressure")}
      value={value}
      testId={testId}
      onChange={onChange}
      unitButton={
        <UnitButton
          label={pressureUnit}
          testId={`${testId}-unit`}
          onClick={() => setPressureUnit(otherPressureUnit(pressureUnit))}
        />
      }
    />
  );
}

/** A field group: "Current Tank" or "Target". */
export function FieldGroup({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset className="flex min-w-0 flex-col gap-3 rounded-md border border-line p-3">
      <legend className="px-1 text-sm font-semibold text-fg">{title}</legend>
      {children}
    </fieldset>
  );
}

/** One step of a fill: the gas, how much to add, and the pressure it reaches. */
export function BlendStep({
  number,
  title,
  gas,
  add,
  reach,
  testId,
}: {
  number: number;
  title: string;
  gas: string;
  add: string;
  reach: string;
  testId: string;
}) {
  return (
    <li
      className="flex flex-wrap items-center gap-x-3 gap-y-1 rounded-md bg-surface-1 p-2 text-sm"
      data-testid={testId}
    >
      <span className="flex h-6 w-6 items-center justify-center rounded-full bg-accent/20 text-xs font-semibold text-fg">
        {number}
      </span>
      <span className="font-medium text-fg">{title}</span>
      <span className="rounded bg-surface-3 px-1.5 text-xs font-semibold text-fg">{gas}</span>
      <span className="tabular-nums font-semibold text-fg" data-testid={`${testId}-add`}>
        {localizeNumbersIn(add)}
      </span>
      <ArrowRight size={14} className="text-muted" aria-hidden="true" />
      <span className="tabular-nums text-muted" data-testid={`${testId}-reach`}>
        {localizeNumbersIn(reach)}
      </span>
    </li>
  );
}

/** "Cannot calculate blend" with the message of the refusal. */
export function BlendError({ message }: { message: string }) {
  const { t } = useTranslation();
  return (
    <div
      role="status"
      aria-live="polite"
      className="rounded-md border border-red-500/50 bg-red-500/10 p-3 text-sm text-red-800 dark:text-red-200"
      data-testid="blend-error"
    >
      <p className="flex items-center gap-1 font-semibold">
        <AlertTriangle size={16} aria-hidden="true" />
        {t("blending.cannotCalculate")}
      </p>
      <p data-testid="blend-error-message">{message}</p>
    </div>
  );
}
