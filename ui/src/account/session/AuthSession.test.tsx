import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AccountServiceClient } from "../client/AccountServiceClient";
import { ServiceError } from "../client/errors";
import type { AccountUser, LoginResult } from "../client/types";
import { AuthProvider, useAuth, type AuthContextValue } from "./AuthSession";
import type { SessionBackup } from "./sessionStore";

const NOW = Date.parse("2026-06-01T12:00:00Z");
const user: AccountUser = {
  id: 1,
  email: "ann@example.com",
  name: "Ann",
  is_superuser: false,
  accepted_responsibility: true,
};

function noBackup(): SessionBackup {
  return { read: async () => null, write: async () => undefined, clear: async () => undefined };
}

function storeSession(token: string, minutesLeft: number) {
  localStorage.setItem("authToken", token);
  localStorage.setItem("authUser", JSON.stringify(user));
  localStorage.setItem("authTokenExpiry", new Date(NOW + minutesLeft * 60_000).toISOString());
}

let session: AuthContextValue;
function Probe() {
  session = useAuth();
  return null;
}

async function start(client: AccountServiceClient) {
  render(
    <AuthProvider client={client} backup={noBackup()} purge={() => undefined}>
      <Probe />
    </AuthProvider>,
  );
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval", "Date"] });
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

describe("token refresh schedule", () => {
  it("refreshes at once when 9 minutes are left, and stores the new token", async () => {
    storeSession("old", 9);
    const client = new AccountServiceClient();
    const fresh: LoginResult = { token: "new", user, expires_at: new Date(NOW + 3_600_000).toISOString() };
    const refresh = vi.spyOn(client, "requestTokenRefresh").mockResolvedValue(fresh);
    await start(client);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(refresh).toHaveBeenCalledWith("old");
    expect(session.token).toBe("new");
    expect(localStorage.getItem("authToken")).toBe("new");
    expect(localStorage.getItem("authTokenExpiry")).toBe(fresh.expires_at);
  });

  it("waits with 11 minutes left until a check finds less than 10", async () => {
    storeSession("tok", 11);
    const client = new AccountServiceClient();
    const refresh = vi.spyOn(client, "requestTokenRefresh").mockResolvedValue({
      token: "tok2",
      user,
      expires_at: new Date(NOW + 3_600_000).toISOString(),
    });
    await start(client);
    expect(refresh).not.toHaveBeenCalled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(299_000);
    });
    expect(refresh).not.toHaveBeenCalled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1_000);
    });
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it("never refreshes a token whose time has run out mid-run", async () => {
    storeSession("tok", 11);
    const client = new AccountServiceClient();
    const refresh = vi.spyOn(client, "requestTokenRefresh");
    await start(client);
    localStorage.setItem("authTokenExpiry", new Date(NOW - 1).toISOString());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(600_000);
    });
    expect(refresh).not.toHaveBeenCalled();
  });

  it("stops checking after sign-out", async () => {
    storeSession("tok", 30);
    const client = new AccountServiceClient();
    vi.spyOn(client, "requestLogout").mockResolvedValue();
    const refresh = vi.spyOn(client, "requestTokenRefresh");
    await start(client);
    await act(async () => {
      await session.logout();
    });
    localStorage.setItem("authTokenExpiry", new Date(NOW + 60_000).toISOString());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(900_000);
    });
    expect(refresh).not.toHaveBeenCalled();
  });
});

describe("sign-out", () => {
  it("a refresh that lands after sign-out does not bring the session back", async () => {
    storeSession("tok", 5);
    const client = new AccountServiceClient();
    let land: (result: LoginResult) => void = () => undefined;
    vi.spyOn(client, "requestTokenRefresh").mockReturnValue(new Promise((resolve) => (land = resolve)));
    vi.spyOn(client, "requestLogout").mockResolvedValue();
    await start(client);
    await act(async () => {
      await session.logout();
    });
    await act(async () => {
      land({ token: "late", user, expires_at: new Date(NOW + 3_600_000).toISOString() });
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(session.status).toBe("signedOut");
    expect(localStorage.getItem("authToken")).toBeNull();
  });

  it("a 401 on an account call signs out without a logout request", async () => {
    storeSession("tok", 60);
    const client = new AccountServiceClient({
      fetch: async () => new Response('{"detail":"invalid_token"}', { status: 401 }),
      baseUrl: () => "https://svc.test/api",
    });
    const logout = vi.spyOn(client, "requestLogout");
    await start(client);
    expect(session.status).toBe("signedIn");
    await act(async () => {
      await client.updateName("tok", "Bob").catch((error) => expect(error).toBeInstanceOf(ServiceError));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(session.status).toBe("signedOut");
    expect(localStorage.getItem("authToken")).toBeNull();
    expect(logout).not.toHaveBeenCalled();
  });

  it("logout clears the session even when the logout request fails", async () => {
    storeSession("tok", 60);
    const client = new AccountServiceClient();
    const logout = vi.spyOn(client, "requestLogout").mockRejectedValue(new ServiceError("boom", 500));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await start(client);
    await act(async () => {
      await session.logout();
    });
    expect(logout).toHaveBeenCalledWith("tok");
    expect(session.status).toBe("signedOut");
    expect(localStorage.getItem("authUser")).toBeNull();
  });

  it("sign out everywhere ends the session here after the service ended them all, and only then", async () => {
    storeSession("tok", 60);
    const client = new AccountServiceClient();
    const everywhere = vi.spyOn(client, "logoutEverywhere");
    const logout = vi.spyOn(client, "requestLogout").mockResolvedValue(undefined);
    await start(client);
    // Refused by the service: this device stays signed in, and the caller sees the failure.
    everywhere.mockRejectedValueOnce(new ServiceError("service_busy", 503));
    await act(async () => {
      await expect(session.logoutEverywhere()).rejects.toBeInstanceOf(ServiceError);
    });
    expect(session.status).toBe("signedIn");
    everywhere.mockResolvedValueOnce(undefined);
    await act(async () => {
      await session.logoutEverywhere();
    });
    expect(everywhere).toHaveBeenCalledWith("tok");
    expect(session.status).toBe("signedOut");
    expect(localStorage.getItem("authToken")).toBeNull();
    expect(logout).not.toHaveBeenCalled();
  });
});
