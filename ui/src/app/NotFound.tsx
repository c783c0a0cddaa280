import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { Button } from "../shell/components";

/** "404" page; full window on its own path, inside the layout for unmatched signed-in paths. */
export function NotFound({ fullWindow = false }: { fullWindow?: boolean }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <div
      className={`flex flex-col items-center justify-center gap-3 px-6 py-12 text-center ${
        fullWindow ? "min-h-full bg-bg" : ""
      }`}
      data-testid="not-found"
    >
      <p className="text-8xl font-bold tracking-tight text-[var(--vz-accent-text)] tabular-nums" aria-hidden="true">
        404
      </p>
      <h1 className="text-2xl font-semibold text-fg">{t("notFound.title")}</h1>
      <p className="max-w-md text-muted">{t("notFound.description")}</p>
      <p className="text-sm italic text-muted">{t("notFound.joke")}</p>
      <Button variant="primary" className="mt-4" onClick={() => navigate("/")}>
        {t("notFound.backHome")}
      </Button>
    </div>
  );
}
