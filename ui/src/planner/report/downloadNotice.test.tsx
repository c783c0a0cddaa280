import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import "../../i18n";
import { DESKTOP_DOWNLOAD_EVENT, type VodozorBridge } from "../../shell/platform";
import { ToastArea } from "../../shell/toast";
import { SAVED_NOTICE_MS, announceNextDownload } from "./downloadNotice";

function installBridge(invoke: VodozorBridge["invoke"]) {
  window.vodozor = {
    platform: "desktop",
    config: { accountServiceBaseUrl: "http://127.0.0.1:8123/api", publicSiteBaseUrl: "https://docs.test" },
    invoke,
  };
}
const shellSays = (detail: unknown) =>
  act(() => {
    window.dispatchEvent(new CustomEvent(DESKTOP_DOWNLOAD_EVENT, { detail }));
  });

afterEach(() => {
  delete window.vodozor;
  vi.useRealTimers();
});

describe("where a download went, in the desktop window", () => {
  it("names the saved file, stays long enough to act, and its button shows that file's folder", async () => {
    const invoke = vi.fn(async () => true);
    installBridge(invoke);
    render(<ToastArea />);
    announceNextDownload();
    shellSays({ path: "/home/diver/Downloads/Затонувший-корабль-40m-ü.pdf" });
    const notice = await screen.findByRole("status");
    expect(notice.textContent).toContain("Saved in the download folder");
    expect(notice.textContent).toContain("/home/diver/Downloads/Затонувший-корабль-40m-ü.pdf");
    await userEvent.click(screen.getByRole("button", { name: "Open folder" }));
    expect(invoke).toHaveBeenCalledExactlyOnceWith("openFolder", {
      path: "/home/diver/Downloads/Затонувший-корабль-40m-ü.pdf",
    });
    // Only the download it waited for: a later one is another caller's.
    shellSays({ path: "/home/diver/Downloads/other.pdf" });
    expect(screen.queryByText("/home/diver/Downloads/other.pdf")).toBeNull();
  });

  it("stays on screen for its own time, longer than an ordinary notice", () => {
    vi.useFakeTimers();
    installBridge(vi.fn(async () => true));
    render(<ToastArea />);
    announceNextDownload();
    shellSays({ path: "/tmp/a.pdf" });
    act(() => vi.advanceTimersByTime(SAVED_NOTICE_MS - 1));
    expect(screen.queryByText("/tmp/a.pdf")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText("/tmp/a.pdf")).toBeNull();
  });

  it("says so when the file could not be saved, with no folder to open", async () => {
    installBridge(vi.fn(async () => true));
    render(<ToastArea />);
    announceNextDownload();
    shellSays({ path: "/home/diver/Downloads/a.pdf", error: "No space left on device" });
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("The file could not be saved");
    expect(alert.textContent).toContain("No space left on device");
    expect(screen.queryByRole("button", { name: "Open folder" })).toBeNull();
  });

  it("in a browser (which shows its own downloads) says nothing", () => {
    render(<ToastArea />);
    announceNextDownload();
    shellSays({ path: "/tmp/a.pdf" });
    expect(screen.queryByRole("status")).toBeNull();
  });
});
