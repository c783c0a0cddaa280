/** A small button beside a field that shows the field's unit and switches it when pressed. */
export function UnitButton({
  unit,
  onClick,
  label,
}: {
  unit: string;
  onClick: () => void;
  /** Accessible name, for instance "Switch to feet". */
  label: string;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-label={label}
      title={label}
      className="h-9 min-w-10 rounded-md border border-line bg-surface-2 px-2 text-sm font-medium text-fg tabular-nums hover:bg-surface-3 focus-ring"
    >
      {unit}
    </button>
  );
}
