import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { InfoTip } from "./InfoTip";
import { NumberInput } from "./NumberInput";

function Field({
  initial,
  min,
  max,
  decimals,
  onValue,
}: {
  initial: number;
  min: number;
  max: number;
  decimals?: number;
  onValue: (v: number) => void;
}) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <NumberInput
        ariaLabel="field"
        value={value}
        min={min}
        max={max}
        decimals={decimals}
        onChange={(v) => {
          setValue(v);
          onValue(v);
        }}
      />
      <button onClick={() => setValue(0.5)}>outside</button>
    </>
  );
}

describe("NumberInput", () => {
  it.each([
    // typed, value while typing, text and value after leaving the field
    ["45", 1.4, "1.6", 1.6, false],
    ["1,2", 1.2, "1.2", 1.2, false],
    ["0.5", 1.4, "1.0", 1, false],
    ["", 1.4, "1.0", 1, false],
    ["1.55", 1.55, "1.6", 1.55, false],
    // Not a plain number: kept as typed and in error (the screen computes nothing meanwhile).
    ["abc", 1.4, "abc", 1.4, true],
    ["1e0", 1, "1e0", 1, true],
    ["1.2.1", 1.2, "1.2.1", 1.2, true],
    ["1O", 1, "1O", 1, true],
    ["-1", 1.4, "-1", 1.4, true],
  ])("typing %j: value %d while typing, then %j (%d)", async (typed, during, textAfter, after, invalid) => {
    const onValue = vi.fn();
    render(<Field initial={1.4} min={1} max={1.6} decimals={1} onValue={onValue} />);
    const input = screen.getByLabelText("field") as HTMLInputElement;
    expect(input.value).toBe("1.4");
    await userEvent.clear(input);
    if (typed) await userEvent.type(input, typed);
    expect(input.value).toBe(typed);
    expect(onValue.mock.calls.at(-1)?.[0] ?? 1.4).toBe(during);
    fireEvent.blur(input);
    expect(input.value).toBe(textAfter);
    expect(onValue.mock.calls.at(-1)?.[0] ?? 1.4).toBe(after);
    expect(input.getAttribute("aria-invalid")).toBe(invalid ? "true" : null);
  });

  it("shows a value changed from outside; focusing selects the whole text", async () => {
    render(<Field initial={20} min={0} max={40} onValue={() => undefined} />);
    const input = screen.getByLabelText("field") as HTMLInputElement;
    expect(input.value).toBe("20");
    await userEvent.click(screen.getByText("outside"));
    expect(input.value).toBe("0.5");
    fireEvent.focus(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 3]);
  });
});

describe("InfoTip", () => {
  it("toggles its bubble, kept inside the window, and closes on Escape or a press elsewhere", async () => {
    render(
      <div>
        <InfoTip text="Explained." />
        <p>elsewhere</p>
      </div>,
    );
    const button = screen.getByRole("button", { name: "More info" });
    await userEvent.click(button);
    const bubble = screen.getByRole("tooltip");
    expect(bubble.textContent).toBe("Explained.");
    expect(Number.parseFloat(bubble.style.left)).toBeGreaterThanOrEqual(8);
    expect(bubble.style.width).toBe("256px");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("tooltip")).toBeNull();
    await userEvent.click(button);
    await userEvent.click(screen.getByText("elsewhere"));
    expect(screen.queryByRole("tooltip")).toBeNull();
  });
});
