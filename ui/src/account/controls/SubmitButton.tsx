/** The primary submit button of an account form: disabled and showing its busy label while busy. */
import { Button } from "../../shell/components";

export interface SubmitButtonProps {
  busy: boolean;
  label: string;
  busyLabel: string;
  /** Further reason to refuse submitting (besides being busy). */
  blocked?: boolean;
}

export function SubmitButton({ busy, label, busyLabel, blocked = false }: SubmitButtonProps) {
  return (
    <Button type="submit" variant="primary" disabled={busy || blocked}>
      {busy ? busyLabel : label}
    </Button>
  );
}
