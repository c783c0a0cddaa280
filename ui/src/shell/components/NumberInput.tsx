import { useEffect, useId, useRef, useState, type ReactNode } from "react";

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

/** The value as the field shows it. */
export function formatNumberText(value: number, decimals: number): string {
  if (!Number.isFinite(value)) return "";
  return decimals > 0 ? value.toFixed(decimals) : String(value);
}

/** The number a typed text stands for (its first comma read as a decimal point), or null. */
export function parseNumberText(text: string): number | null {
  const normalized = text.replace(",", ".").trim();
  if (normalized === "") return null;
  const value = Number(normalized);
  return Number.isFinite(value) ? value : null;
}

/** The value a left field settles on: the minimum for no number or below it, the maximum above it. */
export function clampOnBlur(text: string, min: number, max: number): number {
  const value = parseNumberText(text);
  if (value === null || value < min) return min;
  if (value > max) return max;
  return value;
}

/**
 * A numeric field: shows what is typed, takes a number at once when it lies within [min, max], and
 * settles on the nearest bound (or the minimum for no number) when it loses focus.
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
  const auto = useId();
  const inputId = id ?? auto;
  const [text, setText] = useState(() => formatNumberText(value, decimals));
  const known = useRef(value);

  // A value changed from outside refreshes the text; the field's own changes do not.
  useEffect(() => {
    if (Object.is(value, known.current)) return;
    known.current = value;
    setText(formatNumberText(value, decimals));
  }, [value, decimals]);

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
      <div className="flex items-center rounded-md border border-line bg-surface-1 focus-within:ring-2 focus-within:ring-accent">
        <input
          id={inputId}
          type="text"
          inputMode="decimal"
          aria-label={ariaLabel}
          data-step={step}
          disabled={disabled}
          value={text}
          onFocus={(e) => e.currentTarget.select()}
          onChange={(e) => {
            const typed = e.currentTarget.value;
            setText(typed);
            const parsed = parseNumberText(typed);
            if (parsed !== null && parsed >= min && parsed <= max) emit(parsed);
          }}
          onBlur={() => {
            const settled = clampOnBlur(text, min, max);
            emit(settled);
            setText(formatNumberText(settled, decimals));
          }}
          className="h-9 min-w-0 flex-1 bg-transparent px-3 text-sm text-fg outline-none tabular-nums placeholder:text-muted disabled:opacity-50"
        />
        {unit ? <span className="pr-3 text-xs text-muted">{unit}</span> : null}
      </div>
      {hint ? <p className="text-xs text-muted">{hint}</p> : null}
    </div>
  );
}
