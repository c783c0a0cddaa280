/** The dashboard's shelf of saved cylinder configurations, in folders. */
import { useCallback, useState } from "react";
import { Cylinder, Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import { accountServiceClient, type AccountServiceClient } from "../../account/client/AccountServiceClient";
import type { SavedTank, TankFolder } from "../../account/client/types";
import { useAuth } from "../../account/session/AuthSession";
import { Button } from "../../shell/components";
import { showToast } from "../../shell/toast";
import { ConfirmDeleteDialog } from "../library/ConfirmDeleteDialog";
import { folderActions } from "../library/folderActions";
import { FolderLibrary, type LibraryFolder } from "../library/FolderLibrary";
import { LibraryCard } from "../library/LibraryCard";
import { loadFailureText, useLibraryData } from "../library/useLibraryData";
import { TankEditorDialog } from "./TankEditorDialog";
import { tankBody, tankSummary, type TankDraft } from "./tankRules";

type PendingDeletion = { kind: "folder"; folder: LibraryFolder } | { kind: "tank"; tank: SavedTank };
type Editor = { tank: SavedTank | null } | null;

export function SavedTanksCard({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const load = useCallback(
    (tok: string) => Promise.all([client.listSavedTanks(tok), client.listTankFolders(tok)]),
    [client],
  );
  const data = useLibraryData<SavedTank, TankFolder>(load, "Failed to load saved tanks:");
  const [newFolderOpen, setNewFolderOpen] = useState(false);
  const [pending, setPending] = useState<PendingDeletion | null>(null);
  const [editor, setEditor] = useState<Editor>(null);

  const folders = folderActions(
    {
      create: (name) => client.createTankFolder(token ?? "", name),
      rename: (id, name) => client.renameTankFolder(token ?? "", id, name),
      remove: (id) => client.deleteTankFolder(token ?? "", id),
    },
    data.reload,
    t,
  );

  const save = async (tank: SavedTank | null, draft: TankDraft): Promise<string | null> => {
    try {
      const body = tankBody(draft);
      if (tank) await client.updateSavedTank(token ?? "", tank.id, body);
      else await client.createSavedTank(token ?? "", body);
      showToast(t(tank ? "dashboard.tankUpdated" : "dashboard.tankCreated"), "success");
      setEditor(null);
      data.reload();
      return null;
    } catch (error) {
      console.error("Failed to save tank:", error);
      showToast(t("dashboard.tankSaveError"), "error");
      return loadFailureText(error);
    }
  };

  const confirmDelete = async () => {
    const what = pending;
    setPending(null);
    if (!what) return;
    if (what.kind === "folder") {
      await folders.remove(what.folder.id);
      return;
    }
    try {
      await client.deleteSavedTank(token ?? "", what.tank.id);
      data.reload();
      showToast(t("dashboard.tankDeleted"), "success");
    } catch (error) {
      console.error("Failed to delete tank:", error);
      showToast(t("dashboard.tankDeleteError"), "error");
    }
  };

  const move = async (tank: SavedTank, folderId: number | null) => {
    try {
      await client.updateSavedTank(token ?? "", tank.id, { folder_id: folderId });
      data.reload();
      showToast(t("dashboard.tankMoved"), "success");
    } catch (error) {
      console.error("Failed to move tank:", error);
      showToast(t("dashboard.tankMoveError"), "error");
    }
  };

  const pendingText =
    pending === null
      ? null
      : pending.kind === "folder"
        ? t("dashboard.confirmDeleteFolder", { name: pending.folder.name })
        : t("dashboard.confirmDeleteTank", { name: pending.tank.name });

  return (
    <>
      <LibraryCard
        testId="saved-tanks-card"
        title={t("dashboard.savedTanks")}
        subtitle={t("dashboard.savedTanksSubtitle")}
        actions={
          <Button
            size="sm"
            variant="primary"
            icon={<Plus size={16} aria-hidden="true" />}
            onClick={() => setEditor({ tank: null })}
          >
            {t("dashboard.addTank")}
          </Button>
        }
        loading={data.loading}
        failure={data.failure}
        empty={data.items.length === 0 && data.folders.length === 0}
        emptyState={
          <>
            <p className="text-sm text-muted">{t("dashboard.noSavedTanks")}</p>
            <button
              type="button"
              onClick={() => setEditor({ tank: null })}
              className="text-sm font-medium text-[var(--vz-accent-text)] hover:underline"
            >
              {t("dashboard.createFirstTank")}
            </button>
          </>
        }
        newFolderOpen={newFolderOpen}
        setNewFolderOpen={setNewFolderOpen}
        onCreateFolder={folders.create}
      >
        <FolderLibrary
          kind="tank"
          folders={data.folders}
          items={data.items}
          renderItem={(tank) => (
            <span className="flex min-w-0 items-center gap-2">
              <Cylinder
                size={18}
                aria-hidden="true"
                className={`shrink-0 ${tank.is_deco_gas ? "text-amber-500" : "text-[var(--vz-accent-text)]"}`}
              />
              <span className="flex min-w-0 flex-col">
                <span className="truncate text-sm font-medium text-fg">{tank.name}</span>
                <span className="text-xs text-muted">{tankSummary(tank)}</span>
              </span>
            </span>
          )}
          itemMenu={(tank) => [
            { label: t("common.edit"), onSelect: () => setEditor({ tank }) },
            { label: t("common.delete"), onSelect: () => setPending({ kind: "tank", tank }), danger: true },
          ]}
          onMove={(tank, folderId) => void move(tank, folderId)}
          onRenameFolder={(folder, name) => folders.rename(folder.id, name)}
          onDeleteFolder={(folder) => setPending({ kind: "folder", folder })}
        />
      </LibraryCard>
      <ConfirmDeleteDialog
        text={pendingText}
        onConfirm={() => void confirmDelete()}
        onCancel={() => setPending(null)}
      />
      {editor ? (
        <TankEditorDialog
          tank={editor.tank}
          folders={data.folders}
          onSave={(draft) => save(editor.tank, draft)}
          onClose={() => setEditor(null)}
        />
      ) : null}
    </>
  );
}
