import { useTranslation } from "react-i18next";

export interface UnitButtonProps {
  /** The unit shown now ("m", "ft", "bar", ...). */
  label: string;
  onClick: () => void;
  testId?: string;
}

/** The small button beside a value that shows its unit and switches it to the other one. */
export function UnitButton({ label, onClick, testId }: UnitButtonProps) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      onClick={onClick}
      data-testid={testId}
      aria-label={t("calculators.switchUnit", { unit: label })}
      className="h-8 min-w-10 rounded border border-line bg-surface-2 px-2 text-xs font-semibold text-fg hover:bg-surface-3 focus-ring"
    >
      {label}
    </button>
  );
}
