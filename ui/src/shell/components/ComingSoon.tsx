import { Construction } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Card } from "./Card";

/** Stands in for a screen that is not part of this version yet. */
export function ComingSoon({ title }: { title?: string }) {
  const { t } = useTranslation();
  return (
    <Card className="mx-auto max-w-xl" data-testid="coming-soon">
      <div className="flex items-start gap-3">
        <Construction className="mt-0.5 shrink-0 text-[var(--vz-accent-text)]" size={22} aria-hidden="true" />
        <div>
          <h2 className="text-base font-semibold text-fg">{title ?? t("shell.comingSoon.title")}</h2>
          {title ? <p className="text-sm font-medium text-muted">{t("shell.comingSoon.title")}</p> : null}
          <p className="mt-1 text-sm text-muted">{t("shell.comingSoon.description")}</p>
        </div>
      </div>
    </Card>
  );
}
