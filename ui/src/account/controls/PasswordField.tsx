/**
 * A password field with a show/hide toggle. The toggle is left out of the Tab order, so Tab goes on
 * to the next field and Enter stays the form's; Alt+F8 in the field toggles it, and a pointer reaches it.
 */
import { useState } from "react";
import { Eye, EyeOff } from "lucide-react";
import { useTranslation } from "react-i18next";
import { TextField, type TextFieldProps } from "../../shell/components";

const TOGGLE_SHORTCUT = "Alt+F8";

export function PasswordField(props: Omit<TextFieldProps, "type">) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  return (
    <div
      className="relative"
      onKeyDown={(event) => {
        if (event.altKey && event.key === "F8") {
          event.preventDefault();
          setShown((s) => !s);
        }
      }}
    >
      <TextField
        aria-keyshortcuts={TOGGLE_SHORTCUT}
        {...props}
        type={shown ? "text" : "password"}
        className={`${props.className ?? ""} [&_input]:pr-10`}
      />
      <button
        type="button"
        tabIndex={-1}
        aria-keyshortcuts={TOGGLE_SHORTCUT}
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
