/** A password field with a show/hide toggle. */
import { useState } from "react";
import { Eye, EyeOff } from "lucide-react";
import { useTranslation } from "react-i18next";
import { TextField, type TextFieldProps } from "../../shell/components";

export function PasswordField(props: Omit<TextFieldProps, "type">) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  return (
    <div className="relative">
      <TextField {...props} type={shown ? "text" : "password"} className={`${props.className ?? ""} [&_input]:pr-10`} />
      <button
        type="button"
        onClick={() => setShown((s) => !s)}
        aria-label={shown ? t("signin.hide_password") : t("signin.show_password")}
        aria-pressed={shown}
        className="focus-ring absolute right-2 top-[1.85rem] rounded p-1 text-muted hover:text-fg"
      >
        {shown ? <EyeOff size={18} aria-hidden="true" /> : <Eye size={18} aria-hidden="true" />}
      </button>
    </div>
  );
}
