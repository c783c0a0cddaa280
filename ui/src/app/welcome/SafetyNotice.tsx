import { AlertTriangle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components";

const POINTS = ["point1", "point2", "point3", "point4"] as const;

/** The safety notice shown once on the welcome screen; accepting it is the only way on. */
export function SafetyNotice({ onAccept }: { onAccept: () => void }) {
  const { t } = useTranslation();
  return (
    <section
      aria-labelledby="safety-notice-title"
      className="flex max-h-[min(70vh,640px)] w-full max-w-2xl flex-col overflow-hidden rounded-xl border border-line bg-surface-1 shadow-lg"
    >
      {/* The notice scrolls by keyboard too: the scrolling region takes focus. */}
      <div tabIndex={0} aria-labelledby="safety-notice-title" role="region" className="overflow-y-auto px-6 py-5">
        <h1 id="safety-notice-title" className="mb-4 flex items-center gap-2 text-xl font-semibold text-fg">
          <AlertTriangle className="text-amber-500" size={22} aria-hidden="true" />
          {t("responsibility.title")}
        </h1>
        <div className="mb-5 rounded-lg border border-amber-500/60 bg-amber-500/10 p-4">
          <p className="mb-2 font-medium text-fg">{t("responsibility.warning.intro")}</p>
          <ul className="list-disc space-y-1 pl-5 text-sm text-fg">
            {POINTS.map((p) => (
              <li key={p}>{t(`responsibility.warning.${p}`)}</li>
            ))}
          </ul>
        </div>
        <h2 className="mb-1 text-base font-semibold text-fg">{t("responsibility.technical.title")}</h2>
        <p className="mb-4 text-sm leading-relaxed text-muted">{t("responsibility.technical.content")}</p>
        <h2 className="mb-1 text-base font-semibold text-fg">{t("responsibility.user.title")}</h2>
        <p className="mb-4 text-sm leading-relaxed text-muted">{t("responsibility.user.content")}</p>
        <p className="rounded-lg bg-surface-3 p-4 text-sm leading-relaxed text-fg">
          {t("responsibility.acceptance.statement")}
        </p>
      </div>
      <div className="flex justify-end border-t border-line px-6 py-4">
        <Button variant="primary" onClick={onAccept}>
          {t("responsibility.buttons.accept")}
        </Button>
      </div>
    </section>
  );
}
