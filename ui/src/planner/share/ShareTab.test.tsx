import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import "../../i18n";
import { ShareTab, type ShareTabProps } from "./ShareTab";

const props = (over: Partial<ShareTabProps>): ShareTabProps => ({
  kind: "link",
  link: null,
  busy: false,
  canGenerate: true,
  copied: false,
  localOnly: false,
  onGenerate: vi.fn(),
  onCopy: vi.fn(),
  onShare: vi.fn(),
  ...over,
});

describe("the Share and QR Code tabs", () => {
  it.each([
    ["link", null],
    ["qr", null],
    // A link made before cannot show either: it opens only on this computer.
    ["qr", "http://127.0.0.1:8123/shared/abc"],
    ["link", "http://127.0.0.1:8123/shared/abc"],
  ] as const)(
    "with the built-in service (%s tab, link %s): the note and the plan file, no link, no code",
    async (kind, link) => {
      const onExportPlanFile = vi.fn();
      render(<ShareTab {...props({ kind, link, localOnly: true, onExportPlanFile })} />);
      expect(screen.getByTestId("share-local-only").textContent).toContain("Share links need a shared account service");
      expect(screen.queryByTestId("share-qr")).toBeNull();
      expect(screen.queryByTestId("share-link")).toBeNull();
      expect(screen.queryByRole("button", { name: /Generate/ })).toBeNull();
      await userEvent.click(screen.getByRole("button", { name: "Export plan file" }));
      expect(onExportPlanFile).toHaveBeenCalledOnce();
    },
  );

  it.each([
    ["link", "Generate share link"],
    ["qr", "Generate QR code"],
  ] as const)("with a shared service (%s tab): no note, the generate button", (kind, button) => {
    render(<ShareTab {...props({ kind })} />);
    expect(screen.queryByTestId("share-local-only")).toBeNull();
    expect(screen.getByRole("button", { name: button })).toBeTruthy();
  });
});
