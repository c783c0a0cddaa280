import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ResendCodeButton } from "./ResendCodeButton";
import { VerificationCodeInput } from "./VerificationCodeInput";

function CodeField({ autoFocus = false }: { autoFocus?: boolean }) {
  const [value, setValue] = useState("");
  return <VerificationCodeInput value={value} onChange={setValue} autoFocus={autoFocus} />;
}

afterEach(() => vi.useRealTimers());

describe("VerificationCodeInput", () => {
  it("pastes digits broken by a dash and a space into all six boxes and focuses the last", () => {
    render(<CodeField />);
    fireEvent.paste(screen.getByLabelText("Digit 1"), { clipboardData: { getData: () => "123-45 6" } });
    const boxes = [1, 2, 3, 4, 5, 6].map((n) => screen.getByLabelText(`Digit ${n}`) as HTMLInputElement);
    expect(boxes.map((box) => box.value).join("")).toBe("123456");
    expect(document.activeElement).toBe(boxes[5]);
  });

  it("moves back with Backspace from an empty box, clearing the previous one", () => {
    render(<CodeField />);
    fireEvent.change(screen.getByLabelText("Digit 1"), { target: { value: "7" } });
    expect(document.activeElement).toBe(screen.getByLabelText("Digit 2"));
    fireEvent.keyDown(screen.getByLabelText("Digit 2"), { key: "Backspace" });
    expect((screen.getByLabelText("Digit 1") as HTMLInputElement).value).toBe("");
    expect(document.activeElement).toBe(screen.getByLabelText("Digit 1"));
  });

  it("does not pull the focus back to the first box once digits are being typed", () => {
    vi.useFakeTimers();
    render(<CodeField autoFocus />);
    fireEvent.change(screen.getByLabelText("Digit 1"), { target: { value: "1" } });
    fireEvent.change(screen.getByLabelText("Digit 2"), { target: { value: "2" } });
    act(() => vi.advanceTimersByTime(200));
    expect(document.activeElement).toBe(screen.getByLabelText("Digit 3"));
  });
});

describe("ResendCodeButton", () => {
  it("counts down, then after a failed resend is available again with no countdown", async () => {
    vi.useFakeTimers();
    const onResend = vi.fn().mockRejectedValue(new Error("down"));
    render(<ResendCodeButton onResend={onResend} initialCountdown={2} />);
    const button = screen.getByRole("button");
    expect(button.textContent).toBe("Resend Code (2s)");
    expect((button as HTMLButtonElement).disabled).toBe(true);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(button.textContent).toBe("Resend Code");
    await act(async () => {
      fireEvent.click(button);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(onResend).toHaveBeenCalledTimes(1);
    expect((button as HTMLButtonElement).disabled).toBe(false);
    expect(button.textContent).toBe("Resend Code");
  });

  it("restarts the countdown at 60 after a successful resend", async () => {
    vi.useFakeTimers();
    const onResend = vi.fn().mockResolvedValue(undefined);
    render(<ResendCodeButton onResend={onResend} initialCountdown={0} />);
    await act(async () => {
      fireEvent.click(screen.getByRole("button"));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(screen.getByRole("button").textContent).toBe("Resend Code (60s)");
  });
});
