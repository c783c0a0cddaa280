import { act, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultPlannerSettings } from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { AccountServiceClient } from "../client/AccountServiceClient";
import { ServiceError } from "../client/errors";
import type { AccountUser } from "../client/types";
import { AuthProvider } from "../session/AuthSession";
import type { SessionBackup } from "../session/sessionStore";
import { SignUpWizard } from "./SignUpWizard";

const user: AccountUser = {
  id: 5,
  email: "ann@example.com",
  name: "Ann",
  is_superuser: false,
  accepted_responsibility: false,
};
const backup: SessionBackup = { read: async () => null, write: async () => undefined, clear: async () => undefined };

beforeAll(async () => {
  await loadTestEngine();
});

let client: AccountServiceClient;
beforeEach(() => {
  client = new AccountServiceClient();
  vi.spyOn(client, "signUp").mockResolvedValue();
  vi.spyOn(client, "verifyEmail").mockResolvedValue({ token: "tok", user, expires_at: "2099-01-01T00:00:00Z" });
  vi.spyOn(client, "updateDiverProfile").mockResolvedValue({} as never);
});

function renderWizard() {
  render(
    <MemoryRouter>
      <AuthProvider client={client} backup={backup} purge={() => undefined}>
        <SignUpWizard client={client} />
      </AuthProvider>
    </MemoryRouter>,
  );
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

function fillStepsOneToThree() {
  type("What should we call you?", "Ann");
  press("Next");
  type("Your email address", "ann@example.com");
  press("Next");
  type("Create a password", "secret123");
  type("Confirm your password", "secret123");
  press("Next");
}

async function verifyWithCode() {
  fireEvent.paste(screen.getByLabelText("Digit 1"), { clipboardData: { getData: () => "123456" } });
  await act(async () => {
    press("Verify Email");
  });
}

describe("sign-up wizard", () => {
  it("stops at the first failing check and shows it under the field", () => {
    renderWizard();
    type("What should we call you?", "Al");
    press("Next");
    expect(screen.getByText("Username must be at least 3 characters long")).toBeTruthy();
    expect(screen.queryByText("What's your email?")).toBeNull();
  });

  it("with only Imperial chosen, sends no profile at sign-up and measurement_system alone after verification", async () => {
    renderWizard();
    fillStepsOneToThree();
    press("Imperial");
    await act(async () => {
      press("Create My Account");
    });
    expect(client.signUp).toHaveBeenCalledWith(
      expect.objectContaining({
        email: "ann@example.com",
        name: "Ann",
        password: "secret123",
        language: "en",
        avatar: null,
      }),
    );
    await verifyWithCode();
    expect(client.verifyEmail).toHaveBeenCalledWith("ann@example.com", "123456");
    expect(client.updateDiverProfile).toHaveBeenCalledWith("tok", { measurement_system: "imperial" });
    expect(localStorage.getItem("authToken")).toBe("tok");
  });

  it("the profile step shows the values a new account gets, and sends only what was changed", async () => {
    renderWizard();
    fillStepsOneToThree();
    const defaults = defaultPlannerSettings();
    const field = (label: string) => (screen.getByLabelText(label) as HTMLInputElement).value;
    const switchOn = (label: string) => screen.getByRole("switch", { name: label }).getAttribute("aria-checked");
    expect([field("GF Low"), field("GF High")]).toEqual([String(defaults.gfLow), String(defaults.gfHigh)]);
    expect([
      switchOn("Switch deco gas at MOD"),
      switchOn("Round stops to whole minutes"),
      switchOn("Switch deco gas at first stop"),
    ]).toEqual([
      String(defaults.switchDecoGasOnMod),
      String(defaults.roundStopsToMinutes),
      String(defaults.switchDecoGasAtFirstStop),
    ]);
    expect(screen.getByRole("button", { name: "Metric" }).getAttribute("aria-pressed")).toBe("true");
    type("GF Low", "35");
    await act(async () => {
      press("Create My Account");
    });
    await verifyWithCode();
    expect(client.updateDiverProfile).toHaveBeenCalledWith("tok", { gf_low: 35 });
  });

  it('forgets chosen values when "Use Default Values" is pressed', async () => {
    renderWizard();
    fillStepsOneToThree();
    press("Imperial");
    type("GF Low", "30");
    await act(async () => {
      press("Use Default Values");
    });
    await verifyWithCode();
    expect(client.updateDiverProfile).not.toHaveBeenCalled();
  });

  it('sends one request when "Create My Account" is pressed twice quickly', async () => {
    renderWizard();
    fillStepsOneToThree();
    await act(async () => {
      const button = screen.getByRole("button", { name: "Create My Account" });
      fireEvent.click(button);
      fireEvent.click(button);
    });
    expect(client.signUp).toHaveBeenCalledTimes(1);
  });

  it("stays on step 4 with the mapped message when the address is taken", async () => {
    vi.mocked(client.signUp).mockRejectedValue(new ServiceError("email_already_registered", 400));
    renderWizard();
    fillStepsOneToThree();
    await act(async () => {
      press("Create My Account");
    });
    expect(screen.getByText("This email is already registered")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Create My Account" })).toBeTruthy();
  });

  it("sends Polish as en and German as de", async () => {
    for (const [stored, sent] of [
      ["pl", "en"],
      ["de", "de"],
    ]) {
      localStorage.setItem("uiLanguage", stored);
      renderWizard();
      fillStepsOneToThree();
      await act(async () => {
        press("Create My Account");
      });
      expect(vi.mocked(client.signUp).mock.lastCall?.[0].language).toBe(sent);
      document.body.innerHTML = "";
    }
  });
});
