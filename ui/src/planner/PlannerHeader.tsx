import { CircleDot, FilePlus2, FolderOpen, Save, Share2 } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../shell/components/Badge";
import { Button } from "../shell/components/Button";
import { Card } from "../shell/components/Card";
import { ModalDialog } from "../shell/ModalDialog";

export interface PlannerHeaderActions {
  onLoadPlan: () => void;
  onSavePlan: () => void;
  onShareExport: () => void;
  /**
   * Starts a new plan (the draft is forgotten); no button without it. The diver confirms first,
   * unless the open saved plan has no unsaved changes (then nothing is lost).
   */
  onNewPlan?: () => void;
}

/** The saved plan open in the planner, and whether its inputs differ from the stored ones. */
export interface OpenPlanStatus {
  name: string;
  unsavedChanges: boolean;
}

/**
 * The header card: title, subtitle, the open saved plan with its unsaved-changes marker, and the
 * plan actions. Save and Share / Export are enabled only while `canSave` (a valid result without
 * errors). `loadPlanMenu` is drawn anchored under the Load Plan button (a drop-down menu).
 */
export function PlannerHeader({
  canSave,
  actions,
  loadPlanMenu,
  openPlan = null,
}: {
  canSave: boolean;
  actions: PlannerHeaderActions;
  loadPlanMenu?: ReactNode;
  openPlan?: OpenPlanStatus | null;
}) {
  const { t } = useTranslation();
  const statusId = useId();
  const unsaved = openPlan?.unsavedChanges === true;
  const [confirmingNew, setConfirmingNew] = useState(false);
  const onNewPlan = actions.onNewPlan;
  const startNewPlan = () => {
    if (openPlan && !unsaved) onNewPlan?.();
    else setConfirmingNew(true);
  };
  return (
    <Card className="flex flex-wrap items-center justify-between gap-3" data-testid="planner-header">
      <div className="min-w-0">
        <h2 className="text-xl font-semibold text-fg">{t("planner.header.title")}</h2>
        <p className="text-sm text-muted">{t("planner.header.subtitle")}</p>
        {openPlan ? (
          <p className="mt-1 flex flex-wrap items-center gap-2 text-sm" data-testid="open-plan">
            <span className="min-w-0 break-words font-medium text-fg">
              {t("planner.header.loadedPlan", { name: openPlan.name })}
            </span>
            <span id={statusId} data-testid="open-plan-status" data-unsaved={unsaved ? "true" : "false"}>
              {unsaved ? (
                <Badge kind="warning" icon={<CircleDot size={12} aria-hidden="true" />}>
                  {t("planner.header.unsaved")}
                </Badge>
              ) : (
                <span className="text-xs text-muted">{t("planner.header.saved")}</span>
              )}
            </span>
          </p>
        ) : null}
      </div>
      <div className="flex flex-wrap gap-2">
        {actions.onNewPlan ? (
          <Button icon={<FilePlus2 size={16} aria-hidden="true" />} onClick={startNewPlan} data-testid="new-plan">
            {t("planner.header.newPlan")}
          </Button>
        ) : null}
        <div className="relative">
          <Button icon={<FolderOpen size={16} aria-hidden="true" />} onClick={actions.onLoadPlan}>
            {t("planner.header.loadPlan")}
          </Button>
          {loadPlanMenu}
        </div>
        <Button
          icon={<Save size={16} aria-hidden="true" />}
          disabled={!canSave}
          onClick={actions.onSavePlan}
          aria-describedby={openPlan ? statusId : undefined}
          data-testid="save-plan"
        >
          {t("planner.header.savePlan")}
          {unsaved ? (
            <span
              className="ml-1 inline-block h-2 w-2 rounded-full bg-amber-500"
              data-testid="save-unsaved-marker"
              aria-hidden="true"
            />
          ) : null}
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
      <ModalDialog
        open={confirmingNew}
        onClose={() => setConfirmingNew(false)}
        title={t("planner.header.newPlanConfirm.title")}
        footer={
          <>
            <Button variant="secondary" onClick={() => setConfirmingNew(false)}>
              {t("common.cancel")}
            </Button>
            <Button
              variant="primary"
              data-testid="confirm-new-plan"
              onClick={() => {
                setConfirmingNew(false);
                onNewPlan?.();
              }}
            >
              {t("planner.header.newPlanConfirm.confirm")}
            </Button>
          </>
        }
      >
        <p className="text-sm text-muted">{t("planner.header.newPlanConfirm.body")}</p>
      </ModalDialog>
    </Card>
  );
}
