import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { isInvalidDecimalText } from "../../shell/components/decimalText";
import { useReportInvalid } from "../../shell/components/fieldValidity";
import { FieldLabel } from "./FieldLabel";

/**
 * A field that takes each edit its `read` rule accepts (returning the value to store) and ignores
 * the others; once left it shows the stored value again. Used where typed input is filtered rather
 * than clamped on leaving (rebreather fields). While its text is not a plain number it shows the
 * field's error and the screen computes nothing.
 */
export function FilteredInput<T>({
  label,
  tip,
  value,
  show,
  read,
  onValue,
  placeholder,
  unit,
  suffix,
  testId,
}: {
  label: ReactNode;
  tip?: string;
  value: T;
  /** The text for a stored value. */
  show: (value: T) => string;
  /** The value to store for a typed text, or undefined to ignore the edit. */
  read: (text: string) => T | undefined;
  onValue: (value: T) => void;
  placeholder?: string;
  unit?: string;
  suffix?: ReactNode;
  testId?: string;
}) {
  const { t } = useTranslation();
  const id = useId();
  const errorId = `${id}-error`;
  const [text, setText] = useState(() => show(value));
  const focused = useRef(false);
  const invalid = isInvalidDecimalText(text);
  useReportInvalid(invalid);
  useEffect(() => {
    if (!focused.current) setText(show(value));
  }, [value, show]);
  return (
    <div className="flex flex-col gap-1">
      <FieldLabel htmlFor={id} tip={tip}>
        {label}
      </FieldLabel>
      <div className="flex items-center gap-2">
        <div
          className={`flex min-w-0 flex-1 items-center rounded-md border bg-surface-1 focus-within:ring-2 focus-within:ring-accent ${
            invalid ? "border-red-500" : "border-line"
          }`}
        >
          <input
            id={id}
            type="text"
            inputMode="decimal"
            data-testid={testId}
            aria-invalid={invalid || undefined}
            aria-describedby={invalid ? errorId : undefined}
            value={text}
            placeholder={placeholder}
            onFocus={(e) => {
              focused.current = true;
              e.currentTarget.select();
            }}
            onBlur={() => {
              focused.current = false;
              setText(show(value));
            }}
            onChange={(e) => {
              const typed = e.currentTarget.value;
              setText(typed);
              const next = read(typed);
              if (next !== undefined) onValue(next);
            }}
            className="h-9 min-w-0 flex-1 bg-transparent px-3 text-sm text-fg tabular-nums outline-none placeholder:text-muted"
          />
          {unit ? <span className="pr-3 text-xs text-muted">{unit}</span> : null}
        </div>
        {suffix}
      </div>
      {invalid ? (
        <p id={errorId} role="alert" className="text-xs text-red-600 dark:text-red-400">
          {t("common.notANumber")}
        </p>
      ) : null}
    </div>
  );
}
