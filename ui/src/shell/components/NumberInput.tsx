import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { fieldNumberText } from "../../i18n/numbers";
import { isInvalidDecimalText, parseDecimalText } from "./decimalText";
import { useReportInvalid } from "./fieldValidity";

export interface NumberInputProps {
  value: number;
  onChange: (value: number) => void;
  min: number;
  max: number;
  /** Decimal places shown (0: the plain number). */
  decimals?: number;
  label?: ReactNode;
  /** Accessible name when there is no visible label. */
  ariaLabel?: string;
  unit?: string;
  hint?: ReactNode;
  step?: number;
  id?: string;
  disabled?: boolean;
  className?: string;
}

/** The value as the field shows it, in the interface language's form (a decimal comma in German). */
export function formatNumberText(value: number, decimals: number, language?: string): string {
  return fieldNumberText(value, decimals, language);
}

/** The number a typed text stands for (a plain decimal, point or comma), or null. */
export function parseNumberText(text: string, allowNegative = false): number | null {
  return parseDecimalText(text, { allowNegative });
}

/**
 * The value a left field settles on: the minimum for a blank text or a number below it, the maximum
 * above it; null for a text that is not a plain number (the field keeps it and shows its error).
 */
export function clampOnBlur(text: string, min: number, max: number): number | null {
  if (isInvalidDecimalText(text, { allowNegative: min < 0 })) return null;
  const value = parseNumberText(text, min < 0);
  if (value === null || value < min) return min;
  if (value > max) return max;
  return value;
}

/**
 * A numeric field: shows what is typed, takes a number at once when it lies within [min, max], and
 * settles on the nearest bound (or the minimum for a blank text) when it loses focus. Text that is
 * not a plain decimal number is kept with the field's error shown, and reported to the screen
 * (`useReportInvalid`) so nothing is computed from the value it replaced.
 */
export function NumberInput({
  value,
  onChange,
  min,
  max,
  decimals = 0,
  label,
  ariaLabel,
  unit,
  hint,
  step,
  id,
  disabled,
  className = "",
}: NumberInputProps) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const auto = useId();
  const inputId = id ?? auto;
  const errorId = `${inputId}-error`;
  const [text, setText] = useState(() => formatNumberText(value, decimals, language));
  const known = useRef(value);
  const shownLanguage = useRef(language);
  const invalid = isInvalidDecimalText(text, { allowNegative: min < 0 });
  useReportInvalid(invalid);

  // A value changed from outside refreshes the text; the field's own changes do not.
  // A value changed from outside, or another interface language, refreshes the text; the field's own
  // changes do not.
  useEffect(() => {
    if (Object.is(value, known.current) && shownLanguage.current === language) return;
    known.current = value;
    shownLanguage.current = language;
    setText(formatNumberText(value, decimals, language));
  }, [value, decimals, language]);

  const emit = (next: number) => {
    known.current = next;
    if (!Object.is(next, value)) onChange(next);
  };

  return (
    <div className={`flex flex-col gap-1 ${className}`}>
      {label ? (
        <label htmlFor={inputId} className="text-sm font-medium text-fg">
          {label}
        </label>
      ) : null}
      <div
        className={`flex items-center rounded-md border bg-surface-1 focus-within:ring-2 focus-within:ring-accent ${
          invalid ? "border-red-500" : "border-line"
        }`}
      >
        <input
          id={inputId}
          type="text"
          inputMode="decimal"
          aria-label={ariaLabel}
          aria-invalid={invalid || undefined}
          aria-describedby={invalid ? errorId : undefined}
          data-step={step}
          disabled={disabled}
          value={text}
          onFocus={(e) => e.currentTarget.select()}
          onChange={(e) => {
            const typed = e.currentTarget.value;
            setText(typed);
            const parsed = parseNumberText(typed, min < 0);
            if (parsed !== null && parsed >= min && parsed <= max) emit(parsed);
          }}
          onBlur={() => {
            const settled = clampOnBlur(text, min, max);
            if (settled === null) return;
            emit(settled);
            setText(formatNumberText(settled, decimals, language));
          }}
          className="h-9 min-w-0 flex-1 bg-transparent px-3 text-sm text-fg outline-none tabular-nums placeholder:text-muted disabled:opacity-50"
        />
        {unit ? <span className="pr-3 text-xs text-muted">{unit}</span> : null}
      </div>
      {invalid ? (
        <p id={errorId} role="alert" className="text-xs text-red-600 dark:text-red-400">
          {t("common.notANumber")}
        </p>
      ) : null}
      {hint ? <p className="text-xs text-muted">{hint}</p> : null}
    </div>
  );
}
