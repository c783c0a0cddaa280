import { useTranslation } from "react-i18next";
import { ModalDialog } from "../../shell/ModalDialog";
import { Button } from "../../shell/components";
import type { UnsavedChangesGuard } from "./useUnsavedChangesGuard";

export function UnsavedChangesDialog({ guard }: { guard: UnsavedChangesGuard }) {
  const { t } = useTranslation();
  return (
    <ModalDialog
      open={guard.asking}
      onClose={guard.stay}
      title={t("diverProfile.unsavedChanges.title")}
      footer={
        <>
          <Button onClick={guard.stay}>{t("diverProfile.unsavedChanges.stay")}</Button>
          <Button variant="danger" onClick={guard.leave}>
            {t("diverProfile.unsavedChanges.leave")}
          </Button>
        </>
      }
    >
      <p className="text-sm text-muted">{t("diverProfile.unsavedChanges.message")}</p>
    </ModalDialog>
  );
}
