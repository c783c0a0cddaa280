import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { ModalDialog } from "./ModalDialog";

function open(dismissible: boolean) {
  const onClose = vi.fn();
  render(
    <ModalDialog open onClose={onClose} title="Title" dismissible={dismissible}>
      <input aria-label="field" />
    </ModalDialog>,
  );
  return onClose;
}

describe("modal dialog", () => {
  it("dismissible: close button, Escape and backdrop each close it", () => {
    const onClose = open(true);
    fireEvent.click(screen.getByRole("button", { name: "Close modal" }));
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    fireEvent.mouseDown(screen.getByTestId("modal-backdrop"));
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("not dismissible: no close button, Escape and backdrop ignored", () => {
    const onClose = open(false);
    expect(screen.queryByRole("button", { name: "Close modal" })).toBeNull();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    fireEvent.mouseDown(screen.getByTestId("modal-backdrop"));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("a press inside the panel does not close it, and the page behind stops scrolling", () => {
    const onClose = open(true);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    expect(document.body.style.overflow).toBe("hidden");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close modal" }));
  });
});
