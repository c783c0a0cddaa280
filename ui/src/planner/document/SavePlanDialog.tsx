import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessageFor, type PlanFolder } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { ModalDialog } from "../../shell/ModalDialog";
import { Button, TextField } from "../../shell/components";
import type { DivePlanInput, DivePlanResult } from "../../engine/engine";
import type { LoadedPlan, PlannerInputs } from "../state/types";
import { buildPlanDocument } from "./planDocument";
import { planClient } from "./planService";
import { folderNameError, planNameError } from "./rules";

export interface SavePlanDialogProps {
  open: boolean;
  onClose: () => void;
  inputs: PlannerInputs;
  result: DivePlanResult | null;
  loadedPlan: LoadedPlan;
  /** After a successful save: whether it updated the open plan, the request and folder stored. */
  onSaved?: (saved: SavedPlan) => void;
}

type Mode = "new" | "update";

/** "Save Dive Plan": a new plan or an update of the loaded one, in a folder of the diver's choice. */
export interface SavedPlan {
  updated: boolean;
  planInput: DivePlanInput;
  folderId: number | null;
}

export function SavePlanDialog({ open, onClose, inputs, result, loadedPlan, onSaved }: SavePlanDialogProps) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const hasLoaded = loadedPlan.id !== null && loadedPlan.name !== null;
  const [mode, setMode] = useState<Mode>("new");
  const [name, setName] = useState("");
  const [nameError, setNameError] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [folderId, setFolderId] = useState<number | null>(null);
  const [folders, setFolders] = useState<PlanFolder[]>([]);
  const [savedNames, setSavedNames] = useState<string[]>([]);
  const [creatingFolder, setCreatingFolder] = useState(false);
  const [folderName, setFolderName] = useState("");
  const [folderError, setFolderError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!open) return;
    setMode(hasLoaded ? "update" : "new");
    setName("");
    setNameError(null);
    setMessage(null);
    setFolderId(hasLoaded ? loadedPlan.folderId : null);
    setCreatingFolder(false);
    setFolderName("");
    setFolderError(null);
    if (!token) return;
    let live = true;
    planClient.listPlanNames(token).then(
      (names) => live && setSavedNames(names),
      (error: unknown) => console.error("Failed to load plan names:", error),
    );
    planClient.listPlanFolders(token).then(
      (list) => live && setFolders(list),
      (error: unknown) => console.error("Failed to load plan folders:", error),
    );
    return () => {
      live = false;
    };
    // Opening decides the mode; later changes of the loaded plan wait for the next opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const close = () => {
    if (!busy) onClose();
  };

  const createFolder = async () => {
    const error = folderNameError(
      folderName,
      folders.map((f) => f.name),
    );
    if (error) return setFolderError(t(error));
    if (!token) return setFolderError(t("plans.save.errors.notAuthenticated"));
    try {
      const created = await planClient.createPlanFolder(token, folderName.trim());
      setFolders((list) => [...list, { id: created.id, name: created.name, plan_count: 0 }]);
      setFolderId(created.id);
      setCreatingFolder(false);
      setFolderName("");
      setFolderError(null);
    } catch (error) {
      setFolderError(errorMessageFor(error, t));
    }
  };

  const confirm = async () => {
    if (!token) return;
    setMessage(null);
    let planName: string;
    if (mode === "new") {
      const error = planNameError(name, savedNames);
      if (error) return setNameError(t(error));
      planName = name.trim();
    } else {
      planName = loadedPlan.name ?? "Unnamed Plan";
    }
    const doc = buildPlanDocument(inputs, result, planName, folderId);
    if (!doc) return;
    setBusy(true);
    try {
      const updated = mode === "update" && loadedPlan.id !== null;
      if (updated) await planClient.updatePlan(token, loadedPlan.id as number, doc);
      else await planClient.createPlan(token, doc);
      setBusy(false);
      onSaved?.({ updated, planInput: doc.plan_input, folderId });
      onClose();
    } catch (error) {
      setBusy(false);
      setMessage(errorMessageFor(error, t));
    }
  };

  const folderLabel = (f: PlanFolder) => `${f.name} (${t("plans.save.planCount", { count: f.plan_count })})`;

  return (
    <ModalDialog
      open={open}
      onClose={close}
      title={t("plans.save.title")}
      footer={
        <>
          <Button onClick={close} disabled={busy}>
            {t("plans.save.cancel")}
          </Button>
          <Button
            variant="primary"
            onClick={() => void confirm()}
            disabled={busy || (mode === "new" && name.trim() === "")}
            data-testid="save-plan-confirm"
          >
            {busy ? t("plans.save.saving") : mode === "new" ? t("plans.save.save") : t("plans.save.update")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        {hasLoaded ? (
          <fieldset className="flex flex-col gap-2">
            <legend className="mb-1 text-sm font-medium">{t("plans.save.saveOptions")}</legend>
            <div className="flex gap-2" role="radiogroup">
              {(["update", "new"] as const).map((m) => (
                <Button
                  key={m}
                  size="sm"
                  role="radio"
                  aria-checked={mode === m}
                  variant={mode === m ? "primary" : "secondary"}
                  disabled={busy}
                  onClick={() => {
                    setMode(m);
                    setMessage(null);
                  }}
                >
                  {m === "update" ? t("plans.save.update") : t("plans.save.newPlan")}
                </Button>
              ))}
            </div>
            {mode === "update" ? (
              <p className="text-sm text-muted">{t("plans.save.willOverwrite", { name: loadedPlan.name ?? "" })}</p>
            ) : null}
          </fieldset>
        ) : null}
        {mode === "new" ? (
          <TextField
            label={t("plans.save.planName")}
            placeholder={t("plans.save.namePlaceholder")}
            value={name}
            error={nameError}
            disabled={busy}
            autoFocus
            onChange={(e) => {
              setName(e.target.value);
              setNameError(null);
            }}
            onKeyDown={(e) => {
              if (e.key === "Enter" && name.trim() !== "") void confirm();
            }}
          />
        ) : null}
        <div className="flex flex-col gap-2">
          <label htmlFor="save-plan-folder" className="text-sm font-medium">
            {t("plans.save.folder")} <span className="font-normal text-muted">({t("plans.save.optional")})</span>
          </label>
          <select
            id="save-plan-folder"
            className="h-10 rounded-md border border-line bg-surface-1 px-3 text-sm text-fg focus-ring"
            value={folderId === null ? "" : String(folderId)}
            disabled={busy}
            onChange={(e) => setFolderId(e.target.value === "" ? null : Number(e.target.value))}
          >
            <option value="">{t("plans.save.noFolder")}</option>
            {folders.map((f) => (
              <option key={f.id} value={String(f.id)}>
                {folderLabel(f)}
              </option>
            ))}
          </select>
          {creatingFolder ? (
            <div className="flex items-start gap-2">
              <TextField
                className="flex-1"
                label={t("plans.save.newFolderName")}
                value={folderName}
                error={folderError}
                disabled={busy}
                autoFocus
                onChange={(e) => {
                  setFolderName(e.target.value);
                  setFolderError(null);
                }}
                onKeyDown={(e) => {
                  if (e.key === "Enter") void createFolder();
                }}
              />
              <Button className="mt-6" size="sm" variant="primary" disabled={busy} onClick={() => void createFolder()}>
                {t("plans.save.createFolderConfirm")}
              </Button>
              <Button
                className="mt-6"
                size="sm"
                disabled={busy}
                onClick={() => {
                  setCreatingFolder(false);
                  setFolderName("");
                  setFolderError(null);
                }}
              >
                {t("plans.save.cancel")}
              </Button>
            </div>
          ) : (
            <Button
              size="sm"
              variant="ghost"
              className="self-start"
              disabled={busy}
              onClick={() => setCreatingFolder(true)}
            >
              {t("plans.save.createFolder")}
            </Button>
          )}
        </div>
        <p className="text-sm text-muted">{t("plans.save.note")}</p>
        {message ? (
          <p
            role="alert"
            className="rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-600 dark:text-red-400"
          >
            {message}
          </p>
        ) : null}
      </div>
    </ModalDialog>
  );
}
