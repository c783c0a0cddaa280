import { ChevronLeft, ChevronRight } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../shell/components";

export function Pager({ page, pages, onPage }: { page: number; pages: number; onPage: (page: number) => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-2">
      <Button
        size="sm"
        aria-label={t("admin.previousPage")}
        disabled={page <= 1}
        onClick={() => onPage(page - 1)}
        icon={<ChevronLeft size={16} aria-hidden="true" />}
      />
      <span className="text-sm tabular-nums text-fg" data-testid="pager">
        {page} / {Math.max(1, pages)}
      </span>
      <Button
        size="sm"
        aria-label={t("admin.nextPage")}
        disabled={page >= pages}
        onClick={() => onPage(page + 1)}
        icon={<ChevronRight size={16} aria-hidden="true" />}
      />
    </div>
  );
}
