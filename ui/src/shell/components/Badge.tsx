import type { ReactNode } from "react";

export type BadgeKind = "neutral" | "info" | "success" | "warning" | "danger";

const KINDS: Record<BadgeKind, string> = {
  neutral: "bg-surface-3 text-fg",
  info: "bg-cyan-500/15 text-info-text",
  success: "bg-green-500/15 text-success-text",
  warning: "bg-amber-500/15 text-warning-text",
  danger: "bg-red-500/15 text-danger-text",
};

export function Badge({
  kind = "neutral",
  icon,
  children,
}: {
  kind?: BadgeKind;
  icon?: ReactNode;
  children: ReactNode;
}) {
  return (
    <span className={`inline-flex items-center gap-1 rounded px-2 py-0.5 text-xs font-medium ${KINDS[kind]}`}>
      {icon}
      {children}
    </span>
  );
}
