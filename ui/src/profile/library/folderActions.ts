import type { TFunction } from "i18next";
import { showToast } from "../../shell/toast";

export interface FolderCalls {
  create: (name: string) => Promise<unknown>;
  rename: (id: number, name: string) => Promise<unknown>;
  remove: (id: number) => Promise<unknown>;
}

/** Folder changes shared by both cards: the call, then a reload and a toast, or an error toast. */
export function folderActions(calls: FolderCalls, reload: () => void, t: TFunction) {
  const attempt = async (
    call: () => Promise<unknown>,
    done: string,
    failed: string,
    log?: string,
  ): Promise<boolean> => {
    try {
      await call();
      reload();
      showToast(t(done), "success");
      return true;
    } catch (error) {
      if (log) console.error(log, error);
      showToast(t(failed), "error");
      return false;
    }
  };
  return {
    create: (name: string) =>
      attempt(
        () => calls.create(name),
        "dashboard.folderCreated",
        "dashboard.folderCreateError",
        "Failed to create folder:",
      ),
    rename: (id: number, name: string) =>
      attempt(() => calls.rename(id, name), "dashboard.folderUpdated", "dashboard.folderUpdateError"),
    remove: (id: number) => attempt(() => calls.remove(id), "dashboard.folderDeleted", "dashboard.folderDeleteError"),
  };
}
