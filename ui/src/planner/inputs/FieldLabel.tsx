import type { ReactNode } from "react";
import { InfoTip } from "../../shell/components/InfoTip";

/** A field label with its information tip. */
export function FieldLabel({ htmlFor, children, tip }: { htmlFor?: string; children: ReactNode; tip?: string }) {
  return (
    <div className="flex items-center gap-1.5">
      <label htmlFor={htmlFor} className="text-sm font-medium text-fg">
        {children}
      </label>
      {tip ? <InfoTip text={tip} /> : null}
    </div>
  );
}

/** A panel heading with an optional subtitle. */
export function PanelHeading({
  title,
  subtitle,
  actions,
}: {
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
}) {
  return (
    <header className="mb-3 flex flex-wrap items-start justify-between gap-2">
      <div>
        <h2 className="text-base font-semibold text-fg">{title}</h2>
        {subtitle ? <p className="text-sm text-muted">{subtitle}</p> : null}
      </div>
      {actions}
    </header>
  );
}
