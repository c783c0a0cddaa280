import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AccountServiceClient } from "../client/AccountServiceClient";
import { PasswordResetForm, resetProblem } from "./PasswordResetForm";

afterEach(() => vi.useRealTimers());

describe("reset view checks, in order", () => {
  it.each([
    { code: "", password: "longenough", confirmation: "longenough", key: "validation.code_required" },
    { code: "12345", password: "", confirmation: "", key: "validation.code_invalid" },
    { code: "123456", password: "", confirmation: "", key: "validation.password_required" },
    { code: "123456", password: "short", confirmation: "short", key: "validation.password_min_length" },
    { code: "123456", password: "longenough", confirmation: "longenougH", key: "validation.passwords_no_match" },
    { code: "123456", password: "longenough", confirmation: "longenough", key: null },
  ])('code "$code", password "$password" -> $key', ({ code, password, confirmation, key }) => {
    expect(resetProblem(code, password, confirmation)).toBe(key);
  });
});

describe("password reset form", () => {
  it("requests a code, resets, and hands over 1.5 s after success", async () => {
    vi.useFakeTimers();
    const client = new AccountServiceClient();
    const request = vi.spyOn(client, "requestPasswordReset").mockResolvedValue();
    const reset = vi.spyOn(client, "resetPassword").mockResolvedValue();
    const onDone = vi.fn();
    render(<PasswordResetForm client={client} onDone={onDone} />);
    fireEvent.change(screen.getByLabelText("Email"), { target: { value: "ann@example.com" } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Send Reset Code" }));
    });
    expect(request).toHaveBeenCalledWith("ann@example.com");
    fireEvent.paste(screen.getByLabelText("Digit 1"), { clipboardData: { getData: () => "654321" } });
    fireEvent.change(screen.getByLabelText("New Password"), { target: { value: "new-secret" } });
    fireEvent.change(screen.getByLabelText("Confirm Password"), { target: { value: "new-secret" } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Reset Password" }));
    });
    expect(reset).toHaveBeenCalledWith("ann@example.com", "654321", "new-secret");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1499);
    });
    expect(onDone).not.toHaveBeenCalled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(onDone).toHaveBeenCalledTimes(1);
  });
});
