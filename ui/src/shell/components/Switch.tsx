import { useId } from "react";

/** A switch is always named: by its own visible label, or by another element's id. */
export type SwitchName = { label: string; labelledBy?: undefined } | { label?: undefined; labelledBy: string };

export type SwitchProps = SwitchName & {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  id?: string;
  /** Id of a hint that describes the switch further. */
  describedBy?: string;
};

export function Switch({ checked, onChange, label, labelledBy, disabled, id, describedBy }: SwitchProps) {
  const auto = useId();
  const switchId = id ?? auto;
  const labelId = `${switchId}-label`;
  return (
    <div className="flex items-center gap-3">
      <button
        id={switchId}
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={label !== undefined ? labelId : labelledBy}
        aria-describedby={describedBy}
        disabled={disabled}
        onClick={() => onChange(!checked)}
        className={`relative inline-flex h-6 w-11 shrink-0 items-center rounded-full transition-colors duration-150 focus-ring disabled:opacity-50 ${
          checked ? "bg-accent" : "bg-surface-3"
        }`}
      >
        <span
          aria-hidden="true"
          className={`inline-block h-5 w-5 rounded-full bg-white shadow transition-transform duration-150 ${
            checked ? "translate-x-5" : "translate-x-0.5"
          }`}
        />
      </button>
      {label !== undefined ? (
        <label id={labelId} htmlFor={switchId} className="text-sm text-fg">
          {label}
        </label>
      ) : null}
    </div>
  );
}
