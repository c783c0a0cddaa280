import type { ButtonHTMLAttributes, ReactNode } from "react";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: "sm" | "md";
  icon?: ReactNode;
  busy?: boolean;
}

// Hover only while enabled; a disabled button also loses its colour, so in the dark theme it
// cannot pass for an enabled one.
const VARIANTS: Record<ButtonVariant, string> = {
  primary: "bg-accent text-slate-950 enabled:hover:bg-accent-strong",
  secondary: "border border-line bg-surface-2 text-fg enabled:hover:bg-surface-3",
  ghost: "text-fg enabled:hover:bg-surface-3",
  danger: "bg-red-600 text-white enabled:hover:bg-red-700",
};
const DISABLED = "disabled:cursor-not-allowed disabled:opacity-40 disabled:saturate-0";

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
      className={`inline-flex items-center justify-center gap-2 rounded-md font-medium transition-colors duration-150 focus-ring ${sz} ${VARIANTS[variant]} ${DISABLED} ${className}`}
      {...rest}
    >
      {busy ? <span className="spinner h-4 w-4" aria-hidden="true" /> : icon}
      {children}
    </button>
  );
}
