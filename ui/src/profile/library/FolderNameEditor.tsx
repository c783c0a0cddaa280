import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components";

export interface FolderNameEditorProps {
  initial: string;
  confirmLabel: string;
  /** Receives the trimmed name; resolves true when the editor may close. */
  onConfirm: (name: string) => Promise<boolean>;
  onCancel: () => void;
}

/** A folder-name field with its confirm and cancel buttons: Enter confirms, Escape cancels. */
export function FolderNameEditor({ initial, confirmLabel, onConfirm, onCancel }: FolderNameEditorProps) {
  const { t } = useTranslation();
  const [name, setName] = useState(initial);
  const [running, setRunning] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  const confirm = async () => {
    const trimmed = name.trim();
    if (trimmed === "" || running) return;
    setRunning(true);
    const done = await onConfirm(trimmed);
    setRunning(false);
    if (done) setName("");
  };

  return (
    <div className="flex items-center gap-2 py-1" onClick={(e) => e.stopPropagation()}>
      <input
        ref={field}
        value={name}
        placeholder={t("dashboard.folderName")}
        aria-label={t("dashboard.folderName")}
        onChange={(e) => setName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") void confirm();
          if (e.key === "Escape") {
            e.stopPropagation();
            onCancel();
          }
        }}
        className="h-8 min-w-0 flex-1 rounded-md border border-line bg-surface-1 px-2 text-sm text-fg focus-ring"
      />
      <Button size="sm" variant="primary" disabled={running || name.trim() === ""} onClick={() => void confirm()}>
        {confirmLabel}
      </Button>
      <Button size="sm" onClick={onCancel}>
        {t("common.cancel")}
      </Button>
    </div>
  );
}
