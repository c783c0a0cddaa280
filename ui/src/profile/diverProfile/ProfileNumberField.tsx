import { useEffect, useRef, useState } from "react";
import { TextField } from "../../shell/components";
import type { Bounds } from "../../account/diverProfileFields";
import { formatValue, settledValue, typedValue } from "./numberEntry";

export interface ProfileNumberFieldProps {
  label: string;
  unit: string;
  value: number;
  bounds: Bounds;
  decimals: number;
  onValue: (value: number) => void;
}

/** A numeric field of the diver profile: label with its unit, bounded while typing and when left. */
export function ProfileNumberField({ label, unit, value, bounds, decimals, onValue }: ProfileNumberFieldProps) {
  const [text, setText] = useState(() => formatValue(value, decimals));
  const editing = useRef(false);

  useEffect(() => {
    if (!editing.current) setText(formatValue(value, decimals));
  }, [value, decimals]);

  return (
    <TextField
      label={`${label} (${unit})`}
      inputMode="decimal"
      value={text}
      onFocus={(event) => {
        editing.current = true;
        event.currentTarget.select();
      }}
      onChange={(event) => {
        setText(event.target.value);
        const typed = typedValue(event.target.value, bounds);
        if (typed !== null) onValue(typed);
      }}
      onBlur={() => {
        editing.current = false;
        const settled = settledValue(text, bounds);
        if (settled !== value) onValue(settled);
        setText(formatValue(settled, decimals));
      }}
    />
  );
}
