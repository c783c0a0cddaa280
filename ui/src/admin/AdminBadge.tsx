import type { ReactNode } from "react";
import type { BadgeColour } from "./adminRules";

const COLOURS: Record<BadgeColour, string> = {
  blue: "bg-blue-500/15 text-blue-700 dark:text-blue-300",
  amber: "bg-amber-500/15 text-warning-text",
  green: "bg-green-500/15 text-success-text",
  red: "bg-red-500/15 text-danger-text",
  purple: "bg-purple-500/15 text-purple-700 dark:text-purple-300",
  indigo: "bg-indigo-500/15 text-indigo-700 dark:text-indigo-300",
  orange: "bg-orange-500/15 text-orange-700 dark:text-orange-300",
  grey: "bg-surface-3 text-fg",
};

export function AdminBadge({ colour, children }: { colour: BadgeColour; children: ReactNode }) {
  return (
    <span className={`inline-flex items-center rounded px-2 py-0.5 text-xs font-medium ${COLOURS[colour]}`}>
      {children}
    </span>
  );
}
