// Where the interface runs: inside the desktop shell (which injects window.vodozor before any
// page script) or in a plain browser.

export interface BridgeConfig {
  accountServiceBaseUrl: string;
  publicSiteBaseUrl: string;
}

export interface BridgeOps {
  open: { args: { path: string }; result: unknown };
  getSessionBackup: { args: undefined; result: string | null };
  setSessionBackup: { args: { value: string; expiresAt: string }; result: unknown };
  clearSessionBackup: { args: undefined; result: unknown };
  booted: { args: { path: string }; result: unknown };
  /** Opens the system print dialog for the current page. */
  print: { args: undefined; result: unknown };
  /** Shows the folder of a file the window saved (a download) in the system's file manager. */
  openFolder: { args: { path: string }; result: unknown };
}

/** What the desktop shell says about a download once it has ended: where it went, or why not. */
export interface DesktopDownload {
  path: string;
  error?: string;
}

/** The event the desktop shell dispatches on the window when a download has ended. */
export const DESKTOP_DOWNLOAD_EVENT = "vodozor-download";

export interface VodozorBridge {
  platform: "desktop";
  config: BridgeConfig;
  invoke(op: string, args?: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    vodozor?: VodozorBridge;
  }
}

export type PlatformKind = "desktop" | "web";

export function platformKind(): PlatformKind {
  return typeof window !== "undefined" && window.vodozor ? "desktop" : "web";
}

/** Typed access to the desktop bridge; null in a browser. */
export function bridge(): {
  config: BridgeConfig;
  invoke<K extends keyof BridgeOps>(op: K, args?: BridgeOps[K]["args"]): Promise<BridgeOps[K]["result"]>;
} | null {
  const b = typeof window !== "undefined" ? window.vodozor : undefined;
  if (!b) return null;
  return {
    config: b.config,
    invoke: (op, args) => b.invoke(op, args) as Promise<never>,
  };
}

/**
 * Opens a web address outside the application: the system browser on the desktop (the shell checks
 * the address against its open scope), a new tab on the web. Resolves to false when the desktop
 * shell refused or failed; the caller shows nothing and the window stays as it is.
 */
export async function openExternalUrl(url: string): Promise<boolean> {
  const b = bridge();
  if (b) {
    try {
      await b.invoke("open", { path: url });
      return true;
    } catch {
      return false;
    }
  }
  // With noopener the browser returns no window handle, so a web open cannot report refusal.
  window.open(url, "_blank", "noopener,noreferrer");
  return true;
}

/**
 * Calls `handler` with the next download the desktop shell reports (within `timeoutMs`), once;
 * returns the function that stops waiting. Nothing happens in a browser, which shows its own
 * downloads.
 */
export function nextDesktopDownload(handler: (download: DesktopDownload) => void, timeoutMs = 120_000): () => void {
  if (platformKind() !== "desktop") return () => undefined;
  const listener = (event: Event) => {
    stop();
    const detail = (event as CustomEvent<unknown>).detail as Partial<DesktopDownload> | null;
    if (!detail || typeof detail.path !== "string") return;
    handler({ path: detail.path, ...(typeof detail.error === "string" ? { error: detail.error } : {}) });
  };
  const timer = window.setTimeout(() => stop(), timeoutMs);
  function stop() {
    window.clearTimeout(timer);
    window.removeEventListener(DESKTOP_DOWNLOAD_EVENT, listener);
  }
  window.addEventListener(DESKTOP_DOWNLOAD_EVENT, listener);
  return stop;
}

/** Shows the folder of a file the desktop window saved; false when the shell refused or failed. */
export async function openDownloadFolder(path: string): Promise<boolean> {
  const b = bridge();
  if (!b) return false;
  try {
    await b.invoke("openFolder", { path });
    return true;
  } catch (error) {
    console.error("Failed to open the download folder:", error);
    return false;
  }
}
