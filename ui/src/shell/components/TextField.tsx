import { useId, type InputHTMLAttributes } from "react";

export interface TextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "id"> {
  label: string;
  unit?: string;
  error?: string | null;
  hint?: string;
  id?: string;
}

/** A labelled input with an optional unit suffix and an error line tied to it for screen readers. */
export function TextField({ label, unit, error, hint, id, className = "", ...rest }: TextFieldProps) {
  const auto = useId();
  const inputId = id ?? auto;
  const errId = `${inputId}-err`;
  const hintId = `${inputId}-hint`;
  const describedBy = [error ? errId : null, hint ? hintId : null].filter(Boolean).join(" ") || undefined;
  return (
    <div className={`flex flex-col gap-1 ${className}`}>
      <label htmlFor={inputId} className="text-sm font-medium text-fg">
        {label}
      </label>
      <div
        className={`flex items-center rounded-md border bg-surface-1 focus-within:ring-2 focus-within:ring-accent ${
          error ? "border-red-500" : "border-line"
        }`}
      >
        <input
          id={inputId}
          aria-invalid={error ? true : undefined}
          aria-describedby={describedBy}
          className="h-10 min-w-0 flex-1 bg-transparent px-3 text-sm text-fg outline-none tabular-nums placeholder:text-muted"
          {...rest}
        />
        {unit ? <span className="pr-3 text-sm text-muted">{unit}</span> : null}
      </div>
      {hint && !error ? (
        <p id={hintId} className="text-xs text-muted">
          {hint}
        </p>
      ) : null}
      {error ? (
        <p id={errId} role="alert" className="text-xs text-red-500 dark:text-red-400">
          {error}
        </p>
      ) : null}
    </div>
  );
}
