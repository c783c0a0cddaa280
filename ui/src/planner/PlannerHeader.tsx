import { FolderOpen, Save, Share2 } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../shell/components/Button";
import { Card } from "../shell/components/Card";

export interface PlannerHeaderActions {
  onLoadPlan: () => void;
  onSavePlan: () => void;
  onShareExport: () => void;
}

/**
 * The header card: title, subtitle and the three plan actions. Save and Share / Export are enabled
 * only while `canSave` (a valid result without errors). `loadPlanMenu` is drawn anchored under the
 * Load Plan button (a drop-down menu).
 */
export function PlannerHeader({
  canSave,
  actions,
  loadPlanMenu,
}: {
  canSave: boolean;
  actions: PlannerHeaderActions;
  loadPlanMenu?: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <Card className="flex flex-wrap items-center justify-between gap-3" data-testid="planner-header">
      <div>
        <h2 className="text-xl font-semibold text-fg">{t("planner.header.title")}</h2>
        <p className="text-sm text-muted">{t("planner.header.subtitle")}</p>
      </div>
      <div className="flex flex-wrap gap-2">
        <div className="relative">
          <Button icon={<FolderOpen size={16} aria-hidden="true" />} onClick={actions.onLoadPlan}>
            {t("planner.header.loadPlan")}
          </Button>
          {loadPlanMenu}
        </div>
        <Button icon={<Save size={16} aria-hidden="true" />} disabled={!canSave} onClick={actions.onSavePlan}>
          {t("planner.header.savePlan")}
        </Button>
        <Button
          variant="primary"
          icon={<Share2 size={16} aria-hidden="true" />}
          disabled={!canSave}
          onClick={actions.onShareExport}
        >
          {t("planner.header.shareExport")}
        </Button>
      </div>
    </Card>
  );
}
