import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components";
import { ModalDialog } from "../../shell/ModalDialog";

/** "Confirm Deletion" with the given sentence; pressing outside or Cancel cancels. */
export function ConfirmDeleteDialog({
  text,
  onConfirm,
  onCancel,
}: {
  text: string | null;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  return (
    <ModalDialog
      open={text !== null}
      onClose={onCancel}
      title={t("common.confirmDelete")}
      footer={
        <>
          <Button onClick={onCancel}>{t("common.cancel")}</Button>
          <Button variant="danger" onClick={onConfirm}>
            {t("common.delete")}
          </Button>
        </>
      }
    >
      <p className="text-sm text-fg">{text}</p>
    </ModalDialog>
  );
}
