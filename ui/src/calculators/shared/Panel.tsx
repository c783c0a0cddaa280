import type { ReactNode } from "react";
import { localizeNumber } from "../../i18n";

export interface PanelProps {
  title: ReactNode;
  subtitle?: ReactNode;
  children?: ReactNode;
  className?: string;
  testId?: string;
}

/** A calculator card: a title, an optional quieter subtitle, then its content. */
export function Panel({ title, subtitle, children, className = "", testId }: PanelProps) {
  return (
    <section
      className={`min-w-0 rounded-lg border border-line bg-surface-1 p-4 shadow-sm ${className}`}
      data-testid={testId}
    >
      <header className="mb-3">
        <h2 className="text-base font-semibold text-fg">{title}</h2>
        {subtitle ? <p className="text-sm text-muted">{subtitle}</p> : null}
      </header>
      <div className="flex flex-col gap-3">{children}</div>
    </section>
  );
}

/** The box a result is shown in; screen readers hear it change. */
export function ResultBox({ title, children, testId }: { title: ReactNode; children?: ReactNode; testId?: string }) {
  return (
    <div
      role="status"
      aria-live="polite"
      data-testid={testId}
      className="rounded-md border border-[var(--vz-accent-text)]/40 bg-surface-2 p-3"
    >
      <h3 className="mb-2 text-sm font-semibold text-fg">{title}</h3>
      {children}
    </div>
  );
}

/** A figure (the engine's text, written in the interface language's number form) with its unit in a quieter tone. */
export function Figure({ value, unit, testId }: { value: string; unit?: string; testId?: string }) {
  return (
    <span className="tabular-nums">
      <span className="text-2xl font-semibold text-fg" data-testid={testId}>
        {localizeNumber(value)}
      </span>
      {unit ? <span className="ml-1 text-sm text-muted">{unit}</span> : null}
    </span>
  );
}

/** An always-shown note: a safety notice (warning) or an explanation (info). */
export function NoteBox({
  kind,
  title,
  children,
}: {
  kind: "warning" | "info";
  title: ReactNode;
  children?: ReactNode;
}) {
  const tone =
    kind === "warning"
      ? "border-amber-500/50 bg-amber-500/10 text-amber-900 dark:text-amber-200"
      : "border-cyan-500/40 bg-cyan-500/10 text-cyan-900 dark:text-cyan-100";
  return (
    <aside className={`rounded-md border p-3 text-sm ${tone}`}>
      <h3 className="mb-1 font-semibold">{title}</h3>
      <div className="flex flex-col gap-1">{children}</div>
    </aside>
  );
}
