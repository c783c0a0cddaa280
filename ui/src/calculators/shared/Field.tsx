import { useId, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { isInvalidDecimalText } from "../../shell/components/decimalText";

export interface FieldProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  onBlur?: () => void;
  placeholder?: string;
  /** Unit text shown after the value (a fixed unit). */
  suffix?: string;
  /** A unit button after the value (a unit the user may switch). */
  unitButton?: ReactNode;
  /** Red border (the value is outside what is safe or sensible). */
  invalid?: boolean;
  /** A warning line under the field. */
  message?: string;
  hint?: string;
  /** Decimal or whole-number keyboard on touch devices. */
  inputMode?: "decimal" | "numeric";
  testId?: string;
  className?: string;
}

/**
 * A calculator's numeric field: the label is tied to the input, the text is kept exactly as typed
 * (the screen reads the number out of it), and focusing the field selects its text. Text that is
 * not a plain decimal number marks the field with its error (the screen then has no result).
 */
export function Field({
  label,
  value,
  onChange,
  onBlur,
  placeholder,
  suffix,
  unitButton,
  invalid: flagged,
  message: warning,
  hint,
  inputMode = "decimal",
  testId,
  className = "",
}: FieldProps) {
  const { t } = useTranslation();
  // A lone minus is a negative number being typed, not yet an error.
  const notANumber = isInvalidDecimalText(value, { allowNegative: true }) && value.trim() !== "-";
  const invalid = flagged || notANumber;
  const message = notANumber ? t("common.notANumber") : warning;
  const id = useId();
  const messageId = `${id}-message`;
  const hintId = `${id}-hint`;
  const describedBy = [message ? messageId : null, hint ? hintId : null].filter(Boolean).join(" ") || undefined;
  return (
    <div className={`flex min-w-0 flex-col gap-1 ${className}`}>
      <label htmlFor={id} className="text-sm font-medium text-fg">
        {label}
      </label>
      <div
        className={`flex items-center gap-1 rounded-md border bg-surface-1 focus-within:ring-2 focus-within:ring-accent ${
          invalid ? "border-red-500" : "border-line"
        }`}
      >
        <input
          id={id}
          type="text"
          inputMode={inputMode}
          autoComplete="off"
          spellCheck={false}
          value={value}
          placeholder={placeholder}
          aria-invalid={invalid || undefined}
          aria-describedby={describedBy}
          data-testid={testId}
          onChange={(e) => onChange(e.target.value)}
          onFocus={(e) => e.target.select()}
          onBlur={onBlur}
          className="h-10 min-w-0 flex-1 bg-transparent px-3 text-sm tabular-nums text-fg outline-none placeholder:text-muted"
        />
        {suffix ? <span className="shrink-0 pr-3 text-sm text-muted">{suffix}</span> : null}
        {unitButton ? <span className="shrink-0 pr-1">{unitButton}</span> : null}
      </div>
      {hint ? (
        <p id={hintId} className="text-xs text-muted">
          {hint}
        </p>
      ) : null}
      {message ? (
        <p id={messageId} className="text-xs text-red-600 dark:text-red-400">
          {message}
        </p>
      ) : null}
    </div>
  );
}
