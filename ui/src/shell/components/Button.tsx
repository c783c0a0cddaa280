import type { ButtonHTMLAttributes, ReactNode } from "react";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: "sm" | "md";
  icon?: ReactNode;
  busy?: boolean;
}

// Hover only while enabled. Every variant keeps a 1 px border so a disabled button keeps its size.
const VARIANTS: Record<ButtonVariant, string> = {
  primary: "border border-transparent bg-accent text-slate-950 enabled:hover:bg-accent-strong",
  secondary: "border border-line bg-surface-2 text-fg enabled:hover:bg-surface-3",
  ghost: "border border-transparent text-fg enabled:hover:bg-surface-3",
  danger: "border border-transparent bg-red-600 text-white enabled:hover:bg-red-700",
};

/**
 * The one disabled look of every button: a neutral fill, a dashed outline and the muted text colour,
 * whatever the variant. The text keeps at least 4.5:1 contrast on that fill in both themes, so a
 * disabled button stays readable and cannot pass for an enabled one.
 */
export const DISABLED_BUTTON =
  "disabled:cursor-not-allowed disabled:border-dashed disabled:border-line disabled:bg-surface-3 disabled:text-muted disabled:shadow-none";

export function Button({
  variant = "secondary",
  size = "md",
  icon,
  busy,
  className = "",
  children,
  type = "button",
  disabled,
  ...rest
}: ButtonProps) {
  const sz = size === "sm" ? "h-8 px-3 text-sm" : "h-10 px-4 text-sm";
  return (
    <button
      type={type}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      className={`inline-flex items-center justify-center gap-2 rounded-md font-medium transition-colors duration-150 focus-ring ${sz} ${VARIANTS[variant]} ${DISABLED_BUTTON} ${className}`}
      {...rest}
    >
      {busy ? <span className="spinner h-4 w-4" aria-hidden="true" /> : icon}
      {children}
    </button>
  );
}
