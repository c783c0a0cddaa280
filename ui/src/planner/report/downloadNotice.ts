// Where a download went, in the desktop window: the shell saves files in the download folder by
// itself, so the diver is told the path, with a button that shows the folder.
import { translate } from "../../i18n";
import { nextDesktopDownload, openDownloadFolder } from "../../shell/platform";
import { showToast } from "../../shell/toast";

/** Long enough to read a path and press the button. */
export const SAVED_NOTICE_MS = 12_000;

/** Waits for the shell's word on the download about to start and shows it (desktop only). */
export function announceNextDownload(): void {
  nextDesktopDownload(({ path, error }) => {
    if (error !== undefined) {
      showToast(translate("plans.export.saveFailed"), "error", { description: error });
      return;
    }
    showToast(translate("plans.export.saved"), "success", {
      description: path,
      lifetimeMs: SAVED_NOTICE_MS,
      action: { label: translate("plans.export.openFolder"), onPress: () => void openDownloadFolder(path) },
    });
  });
}
