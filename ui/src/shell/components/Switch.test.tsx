import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { Switch } from "./Switch";

describe("switch", () => {
  it.each([
    ["its own label", () => <Switch checked={false} onChange={() => undefined} label="Multi-Level Dive" />],
    [
      "another element",
      () => (
        <>
          <span id="row-name">Multi-Level Dive</span>
          <Switch checked={false} onChange={() => undefined} labelledBy="row-name" />
        </>
      ),
    ],
  ])("is named by %s", (_, draw) => {
    render(draw());
    expect(screen.getByRole("switch", { name: "Multi-Level Dive" })).toBeTruthy();
  });

  it("pressing the switch or its label flips the value", () => {
    const onChange = vi.fn();
    render(<Switch checked onChange={onChange} label="Trimix" />);
    fireEvent.click(screen.getByRole("switch"));
    fireEvent.click(screen.getByText("Trimix"));
    expect(onChange.mock.calls).toEqual([[false], [false]]);
  });
});
