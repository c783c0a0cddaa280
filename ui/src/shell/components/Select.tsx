import { useId, type SelectHTMLAttributes } from "react";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectProps extends Omit<SelectHTMLAttributes<HTMLSelectElement>, "id"> {
  label?: string;
  options: readonly SelectOption[];
  id?: string;
}

export function Select({ label, options, id, className = "", ...rest }: SelectProps) {
  const auto = useId();
  const selectId = id ?? auto;
  return (
    <div className={`flex flex-col gap-1 ${className}`}>
      {label ? (
        <label htmlFor={selectId} className="text-sm font-medium text-fg">
          {label}
        </label>
      ) : null}
      <select
        id={selectId}
        className="h-10 rounded-md border border-line bg-surface-1 px-3 text-sm text-fg focus-ring"
        {...rest}
      >
        {options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
    </div>
  );
}
