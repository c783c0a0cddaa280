import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { AccountServiceClient } from "../account/client/AccountServiceClient";
import { ServiceError } from "../account/client/AccountServiceClient";
import { emailTypeColour, emailTypeLabel, initialOf, SEARCH_DELAY_MS, statusColour } from "./adminRules";
import { deletable } from "./AdminUserDialog";
import { AdminUsers } from "./AdminUsers";
import { actionFailure } from "./loadFailure";

vi.mock("../account/session/AuthSession", () => ({
  useAuth: () => ({ token: "tok", user: { id: 1, is_superuser: true } }),
}));

afterEach(() => vi.useRealTimers());

describe("console display rules", () => {
  it.each([
    ["sent", "blue"],
    ["processed", "blue"],
    ["deferred", "amber"],
    ["delivered", "green"],
    ["bounce", "red"],
    ["spamreport", "red"],
    ["open", "purple"],
    ["click", "indigo"],
    ["unsubscribe", "orange"],
    ["something", "grey"],
  ])("status %s is %s", (status, colour) => expect(statusColour(status)).toBe(colour));

  it("e-mail types: colours, first underscore only, capitalised in dialogs", () => {
    expect([emailTypeColour("password_reset"), emailTypeColour("other")]).toEqual(["amber", "grey"]);
    expect(emailTypeLabel("password_reset", false)).toBe("password reset");
    expect(emailTypeLabel("password_reset", true)).toBe("Password Reset");
    expect(emailTypeLabel("a_b_c", false)).toBe("a b_c");
    expect([initialOf({ name: "ann", email: "x@y" }), initialOf({ name: "", email: "zed@y" })]).toEqual(["A", "Z"]);
  });

  it("no deletion is offered for a superuser or for oneself; the service's refusal reads clearly", () => {
    expect(deletable({ id: 5, is_superuser: false }, 1)).toBe(true);
    expect(deletable({ id: 5, is_superuser: true }, 1)).toBe(false);
    expect(deletable({ id: 1, is_superuser: false }, 1)).toBe(false);
    expect(actionFailure(new ServiceError("protected_account", 409), (k) => k)).toBe("admin.protectedAccount");
  });
});

describe("users search", () => {
  it("a burst of keystrokes on page 3 sends one request, for page 1, after the pause", async () => {
    vi.useFakeTimers();
    const adminListUsers = vi.fn(async (_token: string, _page: number, _search?: string) => ({
      items: [],
      pages: 5,
      total: 100,
    }));
    const client = { adminListUsers } as unknown as AccountServiceClient;
    render(<AdminUsers client={client} />);
    await act(async () => undefined);
    const next = screen.getByLabelText("Next page");
    for (let i = 0; i < 2; i++) {
      fireEvent.click(next);
      await act(async () => undefined);
    }
    expect(adminListUsers.mock.calls.map((c) => c[1])).toEqual([1, 2, 3]);
    adminListUsers.mockClear();
    const field = screen.getByLabelText("Search by email or name...");
    for (const text of ["r", "re", "ree", "reef", "reefs"]) {
      fireEvent.change(field, { target: { value: text } });
      await act(async () => vi.advanceTimersByTime(SEARCH_DELAY_MS - 50));
    }
    expect(adminListUsers).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(50));
    expect(adminListUsers.mock.calls.map((c) => [c[1], c[2]])).toEqual([[1, "reefs"]]);
  });
});
