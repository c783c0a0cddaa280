/** An e-mail address field (the browser's e-mail keyboard and autofill). */
import { TextField, type TextFieldProps } from "../../shell/components";

export function EmailField(props: Omit<TextFieldProps, "type" | "autoComplete">) {
  return <TextField {...props} type="email" autoComplete="email" />;
}
