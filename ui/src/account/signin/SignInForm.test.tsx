import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { AccountServiceClient } from "../client/AccountServiceClient";
import { ServiceError, TransportError } from "../client/errors";
import { AuthProvider } from "../session/AuthSession";
import type { SessionBackup } from "../session/sessionStore";
import { SignInForm } from "./SignInForm";

const backup: SessionBackup = { read: async () => null, write: async () => undefined, clear: async () => undefined };

function renderForm(client: AccountServiceClient, onSuccess = vi.fn()) {
  render(
    <AuthProvider client={client} backup={backup} purge={() => undefined}>
      <SignInForm client={client} onSuccess={onSuccess} />
    </AuthProvider>,
  );
  return onSuccess;
}

async function signIn(email: string, password: string) {
  fireEvent.change(screen.getByLabelText("Your email"), { target: { value: email } });
  fireEvent.change(screen.getByLabelText("Your password"), { target: { value: password } });
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "Let's Go" }));
  });
}

describe("sign-in form", () => {
  it.each([
    { email: "", password: "x", text: "Please enter your email" },
    { email: "a@b", password: "", text: "Please fill in all fields" },
  ])('refuses empty fields without a request: "$text"', async ({ email, password, text }) => {
    const client = new AccountServiceClient();
    const login = vi.spyOn(client, "requestLogin");
    renderForm(client);
    await signIn(email, password);
    expect(screen.getByText(text)).toBeTruthy();
    expect(login).not.toHaveBeenCalled();
  });

  it("sends a new code and shows the verification view for an unverified account", async () => {
    const client = new AccountServiceClient();
    vi.spyOn(client, "requestLogin").mockRejectedValue(new ServiceError("email_not_verified", 403));
    const resend = vi.spyOn(client, "resendVerification").mockResolvedValue();
    renderForm(client);
    await signIn("ann@example.com", "secret123");
    expect(resend).toHaveBeenCalledWith("ann@example.com");
    expect(screen.getByText("Check Your Email")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    { failure: new ServiceError("invalid_credentials", 401), text: "Invalid email or password" },
    {
      failure: new TransportError(new TypeError("Failed to fetch")),
      text: "Network error. Please check your connection",
    },
  ])('shows "$text"', async ({ failure, text }) => {
    const client = new AccountServiceClient();
    vi.spyOn(client, "requestLogin").mockRejectedValue(failure);
    const onSuccess = renderForm(client);
    await signIn("ann@example.com", "secret123");
    expect(screen.getByRole("alert").textContent).toBe(text);
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it("signs in, keeps the session and runs the host action", async () => {
    const client = new AccountServiceClient();
    const user = { id: 1, email: "ann@example.com", name: "Ann", is_superuser: false, accepted_responsibility: true };
    const login = vi
      .spyOn(client, "requestLogin")
      .mockResolvedValue({ token: "tok", user, expires_at: "2099-01-01T00:00:00Z" });
    const onSuccess = renderForm(client);
    await signIn("ann@example.com", "secret123");
    expect(login).toHaveBeenCalledWith("ann@example.com", "secret123", true);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem("authTokenExpiry")).toBe("2099-01-01T00:00:00Z");
  });
});
