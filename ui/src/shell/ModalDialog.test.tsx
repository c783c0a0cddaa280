import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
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

/** A page with an opener button, a dialog it opens, and a main area. */
function Page({
  body,
  removeOpener = false,
}: {
  body: (close: () => void) => React.ReactNode;
  removeOpener?: boolean;
}) {
  const [shown, setShown] = useState(false);
  const [openerGone, setOpenerGone] = useState(false);
  const close = () => {
    setShown(false);
    if (removeOpener) setOpenerGone(true);
  };
  return (
    <main>
      {openerGone ? null : <button onClick={() => setShown(true)}>Open</button>}
      <button>Outside</button>
      <ModalDialog open={shown} onClose={close} title="Dialog">
        {body(close)}
      </ModalDialog>
    </main>
  );
}

const active = () => document.activeElement as HTMLElement;
const tab = (shiftKey = false) => fireEvent.keyDown(active(), { key: "Tab", shiftKey });

function openFrom(body: (close: () => void) => React.ReactNode, removeOpener = false) {
  render(<Page body={body} removeOpener={removeOpener} />);
  const opener = screen.getByRole("button", { name: "Open" });
  opener.focus();
  fireEvent.click(opener);
  return opener;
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
  });
});

describe("modal dialog focus", () => {
  it.each([
    ["the first field, not the close button", () => <input aria-label="Name" />, "Name"],
    [
      "a field that asks for it",
      () => (
        <>
          <input aria-label="Name" />
          <input aria-label="Code" data-autofocus />
        </>
      ),
      "Code",
    ],
    ["the dialog itself when it holds no field", () => <button>Got it</button>, "Dialog"],
  ])("opening moves focus to %s", (_, body, name) => {
    openFrom(body);
    const dialog = screen.getByRole("dialog");
    const expected = name === "Dialog" ? dialog : screen.getByRole("textbox", { name });
    expect(active()).toBe(expected);
  });

  it("Tab and Shift+Tab cycle inside the dialog, entering it at either end from the dialog itself", () => {
    openFrom(() => (
      <>
        <button>First</button>
        <button disabled>Off</button>
        <button>Last</button>
        <button tabIndex={-1}>Not a Tab stop</button>
      </>
    ));
    const dialog = screen.getByRole("dialog");
    const close = screen.getByRole("button", { name: "Close modal" });
    const last = screen.getByRole("button", { name: "Last" });
    expect(active()).toBe(dialog);
    // From the dialog itself, then around either end (moves between inner stops are the browser's).
    const steps: [boolean, HTMLElement][] = [
      [true, last],
      [false, close],
      [true, last],
    ];
    for (const [shift, expected] of steps) {
      tab(shift);
      expect(active()).toBe(expected);
    }
    dialog.focus();
    tab();
    expect(active()).toBe(close);
  });

  it("focus that leaves the open dialog comes back to it", () => {
    openFrom(() => <input aria-label="Name" />);
    act(() => screen.getByRole("button", { name: "Outside", hidden: true }).focus());
    expect(screen.getByRole("dialog").contains(active())).toBe(true);
  });

  it("a focused control that disappears leaves focus on the dialog, not the body", async () => {
    function Body() {
      const [saving, setSaving] = useState(false);
      return saving ? <p>Saving...</p> : <button onClick={() => setSaving(true)}>Save</button>;
    }
    openFrom(() => <Body />);
    const save = screen.getByRole("button", { name: "Save" });
    save.focus();
    fireEvent.click(save);
    await waitFor(() => expect(active()).toBe(screen.getByRole("dialog")));
  });

  it.each([
    ["to the control that opened it", false, "Open"],
    ["to the main area when that control has gone", true, "main"],
  ])("closing gives focus back %s", (_, removeOpener, where) => {
    openFrom((close) => <button onClick={close}>Done</button>, removeOpener);
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    const expected = where === "main" ? screen.getByRole("main") : screen.getByRole("button", { name: "Open" });
    expect(active()).toBe(expected);
    expect(active()).not.toBe(document.body);
  });

  it("a dialog opened from a dialog holds the focus, and closing it returns to its opener inside the first", () => {
    function Inner() {
      const [inner, setInner] = useState(false);
      return (
        <>
          <button onClick={() => setInner(true)}>More</button>
          <ModalDialog open={inner} onClose={() => setInner(false)} title="Inner">
            <input aria-label="Inner field" />
          </ModalDialog>
        </>
      );
    }
    openFrom(() => <Inner />);
    const more = screen.getByRole("button", { name: "More" });
    more.focus();
    fireEvent.click(more);
    const field = screen.getByRole("textbox", { name: "Inner field" });
    expect(active()).toBe(field);
    tab();
    expect(screen.getByRole("dialog", { name: "Inner" }).contains(active())).toBe(true);
    fireEvent.keyDown(active(), { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Inner" })).toBeNull();
    expect(screen.getByRole("dialog", { name: "Dialog" })).toBeTruthy();
    expect(active()).toBe(more);
  });
});
