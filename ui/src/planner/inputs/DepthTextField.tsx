import type { ReactNode } from "react";
import { useId } from "react";
import { FieldLabel } from "./FieldLabel";

/**
 * A main-input text (depth, bottom time, altitude): shows exactly what is typed, selects its text on
 * focus, never clamps. The reading of the text is the planner state's; `error` is shown under it.
 */
export function PlanTextField({
  label,
  tip,
  value,
  onChange,
  placeholder,
  suffix,
  testId,
  error,
}: {
  label: string;
  tip: string;
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  suffix: ReactNode;
  testId: string;
  error?: string | null;
}) {
  const id = useId();
  const errorId = `${id}-error`;
  return (
    <div className="flex flex-col gap-1">
      <FieldLabel htmlFor={id} tip={tip}>
        {label}
      </FieldLabel>
      <div className="flex items-center gap-2">
        <input
          id={id}
          type="text"
          inputMode="decimal"
          data-testid={testId}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? errorId : undefined}
          value={value}
          placeholder={placeholder}
          onFocus={(e) => e.currentTarget.select()}
          onChange={(e) => onChange(e.currentTarget.value)}
          className={`h-9 w-full min-w-0 rounded-md border ${error ? "border-red-500" : "border-line"} bg-surface-1 px-3 text-sm text-fg tabular-nums outline-none placeholder:text-muted focus:ring-2 focus:ring-accent`}
        />
        {suffix}
      </div>
      {error ? (
        <p id={errorId} role="alert" data-testid={`${testId}-error`} className="text-xs text-red-600 dark:text-red-400">
          {error}
        </p>
      ) : null}
    </div>
  );
}
