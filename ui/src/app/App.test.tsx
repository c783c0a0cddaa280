import { StrictMode } from "react";
import { render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { App } from "./App";

afterEach(() => {
  delete window.vodozor;
});

it("tells the desktop shell once that the first screen is drawn", async () => {
  const invoke = vi.fn(async (op: string) => (op === "getSessionBackup" ? null : undefined));
  window.vodozor = {
    platform: "desktop",
    config: { accountServiceBaseUrl: "http://127.0.0.1:1/api", publicSiteBaseUrl: "https://docs.test" },
    invoke,
  };
  // Strict mode mounts twice, as a remount would.
  render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  expect(await screen.findByText("Important Safety Notice")).toBeTruthy();
  await waitFor(() => expect(invoke).toHaveBeenCalledWith("booted", { path: "/" }));
  await new Promise(requestAnimationFrame);
  expect(invoke.mock.calls.filter(([op]) => op === "booted")).toHaveLength(1);
});
