import { useTranslation } from "react-i18next";
import { UnitButton as KitUnitButton } from "../../shell/components/UnitButton";

export interface UnitButtonProps {
  /** The unit shown now ("m", "ft", "bar", ...). */
  label: string;
  onClick: () => void;
  testId?: string;
}

/** The kit's unit button with the calculators' accessible name ("Switch unit (now m)"). */
export function UnitButton({ label, onClick, testId }: UnitButtonProps) {
  const { t } = useTranslation();
  return (
    <span className="inline-flex" data-testid={testId}>
      <KitUnitButton unit={label} onClick={onClick} label={t("calculators.switchUnit", { unit: label })} />
    </span>
  );
}
