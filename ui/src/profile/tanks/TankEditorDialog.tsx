/** Adding or editing one saved tank: the shared tank dialog with the tank's name and folder above the gas. */
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { SavedTank, TankFolder } from "../../account/client/types";
import { Select, TextField } from "../../shell/components";
import { TankDialog } from "../../tanks/TankDialog";
import { defaultPpo2Limits, type TankForm } from "../../tanks/tankForm";
import { draftFields, formFromDraft, NEW_TANK, tankBody, type TankDraft } from "./tankRules";

export interface TankEditorDialogProps {
  /** The tank to edit, or null for a new one. */
  tank: SavedTank | null;
  folders: readonly TankFolder[];
  /** Resolves to the failure's own text, or null when saved. */
  onSave: (draft: TankDraft) => Promise<string | null>;
  onClose: () => void;
}

export function TankEditorDialog({ tank, folders, onSave, onClose }: TankEditorDialogProps) {
  const { t } = useTranslation();
  // An edit starts from every stored field, the reserve pressure included.
  const [start] = useState<TankDraft>(() =>
    tank ? tankBody({ ...tank, folder_id: tank.folder_id ?? null }) : NEW_TANK,
  );
  const [name, setName] = useState(start.name);
  const [folderId, setFolderId] = useState<number | null>(start.folder_id);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [limits] = useState(defaultPpo2Limits);

  const save = async (form: TankForm) => {
    setSaving(true);
    const problem = await onSave({ name, folder_id: folderId, ...draftFields(form) });
    setSaving(false);
    setFailure(problem);
  };

  return (
    <TankDialog
      open
      onClose={onClose}
      onConfirm={(form) => void save(form)}
      initial={formFromDraft(start)}
      editMode={tank !== null}
      typeChoice="always"
      countFor="any"
      maxPpo2Active={limits.active}
      maxPpo2Deco={limits.deco}
      pressureUnit="bar"
      failure={failure}
      busy={saving}
      canConfirm={name.trim() !== ""}
      fields={
        <>
          <TextField
            label={t("dashboard.tankName")}
            placeholder={t("dashboard.tankNamePlaceholder")}
            required
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <Select
            label={t("dashboard.folder")}
            value={folderId === null ? "" : String(folderId)}
            onChange={(e) => setFolderId(e.target.value === "" ? null : Number(e.target.value))}
            options={[
              { value: "", label: t("dashboard.noFolder") },
              ...folders.map((f) => ({ value: String(f.id), label: f.name })),
            ]}
          />
        </>
      }
    />
  );
}
