/** A row of one-digit boxes for the six-digit codes the service sends by e-mail. */
import { useEffect, useRef, type ClipboardEvent, type KeyboardEvent } from "react";
import { backspaceAt, boxesOf, deleteAt, paste, typeInto, type Edit } from "./codeInputRules";

export interface VerificationCodeInputProps {
  value: string;
  onChange(value: string): void;
  length?: number;
  disabled?: boolean;
  autoFocus?: boolean;
  /** id of the label element describing the whole row. */
  labelledBy?: string;
  invalid?: boolean;
}

export const CODE_LENGTH = 6;

export function VerificationCodeInput({
  value,
  onChange,
  length = CODE_LENGTH,
  disabled = false,
  autoFocus = false,
  labelledBy,
  invalid = false,
}: VerificationCodeInputProps) {
  const boxes = useRef<(HTMLInputElement | null)[]>([]);

  useEffect(() => {
    if (!autoFocus || disabled) return;
    // Not when the diver is already typing in a box: that would send the next digits to the first.
    const timer = setTimeout(() => {
      if (!boxes.current.some((box) => box !== null && box === document.activeElement)) boxes.current[0]?.focus();
    }, 100);
    return () => clearTimeout(timer);
    // Only when the field appears.
  }, []);

  const apply = (edit: Edit) => {
    if (edit.value !== value) onChange(edit.value);
    if (edit.focus !== null) boxes.current[edit.focus]?.focus();
  };

  const onKeyDown = (index: number) => (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "Backspace":
        event.preventDefault();
        apply(backspaceAt(value, length, index));
        break;
      case "Delete":
        event.preventDefault();
        apply(deleteAt(value, length, index));
        break;
      case "ArrowLeft":
        event.preventDefault();
        if (index > 0) boxes.current[index - 1]?.focus();
        break;
      case "ArrowRight":
        event.preventDefault();
        if (index < length - 1) boxes.current[index + 1]?.focus();
        break;
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    apply(paste(event.clipboardData.getData("text"), length));
  };

  return (
    <div className="flex gap-2" role="group" aria-labelledby={labelledBy}>
      {boxesOf(value, length).map((digit, index) => (
        <input
          key={index}
          ref={(element) => {
            boxes.current[index] = element;
          }}
          type="text"
          inputMode="numeric"
          autoComplete={index === 0 ? "one-time-code" : "off"}
          aria-label={`Digit ${index + 1}`}
          aria-invalid={invalid || undefined}
          value={digit}
          disabled={disabled}
          onChange={(event) => apply(typeInto(value, length, index, event.target.value))}
          onKeyDown={onKeyDown(index)}
          onPaste={onPaste}
          onFocus={(event) => event.target.select()}
          onClick={(event) => event.currentTarget.select()}
          className={`h-12 w-10 rounded-lg border bg-surface-1 text-center text-xl font-semibold tabular-nums text-fg outline-none focus:border-accent focus:ring-2 focus:ring-accent/40 disabled:opacity-50 ${invalid ? "border-red-500" : "border-line"}`}
        />
      ))}
    </div>
  );
}
