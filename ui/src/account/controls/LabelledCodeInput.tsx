/** The six-digit code field under its label, with the code's expiry note below. */
import { useId } from "react";
import { VerificationCodeInput } from "./VerificationCodeInput";

export interface LabelledCodeInputProps {
  label: string;
  note: string;
  value: string;
  onChange(value: string): void;
  disabled: boolean;
}

export function LabelledCodeInput({ label, note, value, onChange, disabled }: LabelledCodeInputProps) {
  const labelId = useId();
  return (
    <div className="flex flex-col items-center gap-2">
      <span id={labelId} className="text-sm font-medium text-fg">
        {label}
      </span>
      <VerificationCodeInput value={value} onChange={onChange} disabled={disabled} autoFocus labelledBy={labelId} />
      <p className="text-xs text-muted">{note}</p>
    </div>
  );
}
