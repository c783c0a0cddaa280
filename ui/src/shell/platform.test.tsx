import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { runtimeConfig } from "./config";
import { openExternalUrl, platformKind, type VodozorBridge } from "./platform";
import { ToastArea, showToast } from "./toast";

function installBridge(invoke: VodozorBridge["invoke"]) {
  window.vodozor = {
    platform: "desktop",
    config: { accountServiceBaseUrl: "http://127.0.0.1:8123/api", publicSiteBaseUrl: "https://docs.test" },
    invoke,
  };
}

afterEach(() => {
  delete window.vodozor;
  vi.useRealTimers();
});

describe("platform and configuration", () => {
  it("in a browser: web, addresses derived from the page, links through window.open", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    expect(platformKind()).toBe("web");
    expect(runtimeConfig()).toEqual({
      accountServiceBaseUrl: `${location.origin}/api`,
      publicSiteBaseUrl: "https://vodozor.app",
    });
    await openExternalUrl("https://vodozor.app/docs");
    expect(open).toHaveBeenCalledWith("https://vodozor.app/docs", "_blank", "noopener,noreferrer");
  });

  it("in the desktop window: desktop, the shell's addresses, links through the open operation", async () => {
    const invoke = vi.fn(async () => undefined);
    installBridge(invoke);
    expect(platformKind()).toBe("desktop");
    expect(runtimeConfig()).toEqual({
      accountServiceBaseUrl: "http://127.0.0.1:8123/api",
      publicSiteBaseUrl: "https://docs.test",
    });
    expect(await openExternalUrl("https://docs.test/fr/terms")).toBe(true);
    expect(invoke).toHaveBeenCalledExactlyOnceWith("open", { path: "https://docs.test/fr/terms" });
  });

  it("a refused open is reported as a failure, not thrown", async () => {
    installBridge(vi.fn(async () => Promise.reject(new Error("Operation not supported"))));
    expect(await openExternalUrl("https://docs.test/docs")).toBe(false);
  });
});

describe("notifications", () => {
  it("show the newest three and each disappears after four seconds", () => {
    vi.useFakeTimers();
    render(<ToastArea />);
    act(() => {
      for (const n of [1, 2, 3, 4]) showToast(`message ${n}`, n === 4 ? "error" : "success");
    });
    const shown = () => screen.queryAllByText(/^message \d$/).map((e) => e.textContent);
    expect(shown()).toEqual(["message 2", "message 3", "message 4"]);
    expect(screen.getByRole("alert").textContent).toContain("message 4");
    act(() => vi.advanceTimersByTime(3999));
    expect(shown()).toHaveLength(3);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual([]);
  });
});
