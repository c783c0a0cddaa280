/** The dashboard's library of stored dive plans, in folders. */
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router-dom";
import { accountServiceClient, type AccountServiceClient } from "../../account/client/AccountServiceClient";
import type { PlanFolder, PlanListEntry } from "../../account/client/types";
import { useAuth } from "../../account/session/AuthSession";
import { showToast, TOAST_LIFETIME_MS } from "../../shell/toast";
import { ConfirmDeleteDialog } from "../library/ConfirmDeleteDialog";
import { folderActions } from "../library/folderActions";
import { FolderLibrary, type LibraryFolder } from "../library/FolderLibrary";
import { LibraryCard } from "../library/LibraryCard";
import { useLibraryData } from "../library/useLibraryData";
import { planOpenPath, planSummary } from "./planRules";

type PendingDeletion = { kind: "folder"; folder: LibraryFolder } | { kind: "plan"; plan: PlanListEntry };

export function SavedDivePlansCard({ client = accountServiceClient }: { client?: AccountServiceClient }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useAuth();
  const load = useCallback(
    (tok: string) => Promise.all([client.listPlans(tok), client.listPlanFolders(tok)]),
    [client],
  );
  const data = useLibraryData<PlanListEntry, PlanFolder>(load, "Failed to load dive plans:");
  const [newFolderOpen, setNewFolderOpen] = useState(false);
  const [pending, setPending] = useState<PendingDeletion | null>(null);
  // Plans deleted with one press wait out their "Undo" toast before the service hears of it.
  const [hidden, setHidden] = useState<ReadonlySet<number>>(new Set());
  const timers = useRef(new Map<number, { timer: number; send: () => void }>());

  useEffect(() => {
    const waiting = timers.current;
    return () => {
      // Leaving the dashboard sends the deletions still waiting.
      for (const { timer, send } of waiting.values()) {
        window.clearTimeout(timer);
        send();
      }
      waiting.clear();
    };
  }, []);

  const folders = folderActions(
    {
      create: (name) => client.createPlanFolder(token ?? "", name),
      rename: (id, name) => client.renamePlanFolder(token ?? "", id, name),
      remove: (id) => client.deletePlanFolder(token ?? "", id),
    },
    data.reload,
    t,
  );

  const open = (plan: PlanListEntry) => navigate(planOpenPath(plan.id));

  const sendPlanDeletion = async (plan: PlanListEntry, quiet: boolean) => {
    try {
      await client.deletePlan(token ?? "", plan.id);
      if (!quiet) showToast(t("dashboard.planDeleted"), "success");
    } catch (error) {
      console.error("Failed to delete plan:", error);
      showToast(t("dashboard.planDeleteError"), "error");
    }
    setHidden((current) => {
      const next = new Set(current);
      next.delete(plan.id);
      return next;
    });
    data.reload();
  };

  const deleteWithUndo = (plan: PlanListEntry) => {
    setHidden((current) => new Set(current).add(plan.id));
    const send = () => {
      timers.current.delete(plan.id);
      void sendPlanDeletion(plan, true);
    };
    const timer = window.setTimeout(send, TOAST_LIFETIME_MS);
    timers.current.set(plan.id, { timer, send });
    showToast(t("dashboard.planDeleted"), "success", {
      action: {
        label: t("dashboard.undo"),
        onPress: () => {
          window.clearTimeout(timer);
          timers.current.delete(plan.id);
          setHidden((current) => {
            const next = new Set(current);
            next.delete(plan.id);
            return next;
          });
        },
      },
    });
  };

  const requestDelete = (plan: PlanListEntry) => {
    if (plan.folder_id === null || plan.folder_id === undefined) deleteWithUndo(plan);
    else setPending({ kind: "plan", plan });
  };

  const confirmDelete = async () => {
    const what = pending;
    setPending(null);
    if (!what) return;
    if (what.kind === "folder") await folders.remove(what.folder.id);
    else await sendPlanDeletion(what.plan, false);
  };

  const move = async (plan: PlanListEntry, folderId: number | null) => {
    try {
      await client.updatePlan(token ?? "", plan.id, { folder_id: folderId });
      data.reload();
      showToast(t("dashboard.planMoved"), "success");
    } catch (error) {
      console.error("Failed to move plan:", error);
      showToast(t("dashboard.planMoveError"), "error");
    }
  };

  const plans = data.items.filter((plan) => !hidden.has(plan.id));
  const pendingText =
    pending === null
      ? null
      : pending.kind === "folder"
        ? t("dashboard.confirmDeleteFolder", { name: pending.folder.name })
        : t("dashboard.confirmDeletePlan", { name: pending.plan.name });

  return (
    <LibraryCard
      testId="saved-plans-card"
      title={t("dashboard.savedPlans")}
      subtitle={t("dashboard.savedPlansSubtitle")}
      loading={data.loading}
      failure={data.failure}
      empty={plans.length === 0 && data.folders.length === 0}
      emptyState={
        <>
          <p className="text-sm text-muted">{t("dashboard.noSavedPlans")}</p>
          <button
            type="button"
            onClick={() => navigate("/dive-planner")}
            className="text-sm font-medium text-[var(--vz-accent-text)] hover:underline"
          >
            {t("dashboard.createFirstPlan")}
          </button>
        </>
      }
      newFolderOpen={newFolderOpen}
      setNewFolderOpen={setNewFolderOpen}
      onCreateFolder={folders.create}
      footer={
        plans.length > 0 && !data.loading && data.failure === null ? (
          <button
            type="button"
            onClick={() => navigate("/dive-planner")}
            className="mt-3 self-start text-sm font-medium text-[var(--vz-accent-text)] hover:underline"
          >
            {t("dashboard.openDivePlanner")}
          </button>
        ) : null
      }
    >
      <FolderLibrary
        kind="plan"
        folders={data.folders}
        items={plans}
        renderItem={(plan) => (
          <span className="flex min-w-0 flex-col">
            <span className="truncate text-sm font-medium text-fg">{plan.name}</span>
            <span className="text-xs text-muted">{planSummary(plan, t("dashboard.total"))}</span>
          </span>
        )}
        onItemPress={open}
        itemMenu={(plan) => [
          { label: t("common.load"), onSelect: () => open(plan) },
          { label: t("common.edit"), onSelect: () => open(plan) },
          { label: t("common.delete"), onSelect: () => requestDelete(plan), danger: true },
        ]}
        onMove={(plan, folderId) => void move(plan, folderId)}
        onRenameFolder={(folder, name) => folders.rename(folder.id, name)}
        onDeleteFolder={(folder) => setPending({ kind: "folder", folder })}
      />
      <ConfirmDeleteDialog
        text={pendingText}
        onConfirm={() => void confirmDelete()}
        onCancel={() => setPending(null)}
      />
    </LibraryCard>
  );
}
