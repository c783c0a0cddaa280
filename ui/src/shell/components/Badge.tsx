import type { ReactNode } from "react";

export type BadgeKind = "neutral" | "info" | "success" | "warning" | "danger";

const KINDS: Record<BadgeKind, string> = {
  neutral: "bg-surface-3 text-fg",
  info: "bg-cyan-500/15 text-cyan-700 dark:text-cyan-300",
  success: "bg-green-500/15 text-green-700 dark:text-green-300",
  warning: "bg-amber-500/15 text-amber-700 dark:text-amber-300",
  danger: "bg-red-500/15 text-red-700 dark:text-red-300",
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
