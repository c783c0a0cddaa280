import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useSyncExternalStore } from "react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { accountServiceClient } from "../account/client/AccountServiceClient";
import type { AccountUser } from "../account/client/types";
import { ShellRouter } from "./routing/ShellRouter";

// A controllable session standing in for the real one.
const auth = vi.hoisted(() => {
  type State = {
    status: "loading" | "signedIn" | "signedOut";
    user: Record<string, unknown> | null;
    token: string | null;
  };
  const listeners = new Set<() => void>();
  let value: Record<string, unknown> = {};
  const store = {
    updateLanguage: null as unknown as (code: string) => Promise<void>,
    set(state: State) {
      value = {
        ...state,
        isLoading: state.status === "loading",
        isAuthenticated: state.status === "signedIn",
        logout: async () => store.set({ status: "signedOut", user: null, token: null }),
        updateUser: (user: Record<string, unknown>) => store.set({ ...state, user }),
        updateLanguage: (code: string) => store.updateLanguage(code),
      };
      for (const l of listeners) l();
    },
    get: () => value,
    subscribe(l: () => void) {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
  return store;
});

vi.mock("../account/session/AuthSession", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  useAuth: () => useSyncExternalStore(auth.subscribe, auth.get),
}));

// The planner screen itself is the planner's business; here it only has to appear.
vi.mock("../planner", () => ({ DivePlanner: () => <div data-testid="planner-screen" /> }));

const user = (over: Partial<AccountUser> = {}): AccountUser => ({
  id: 7,
  email: "diver@example.test",
  name: "Test Diver",
  is_superuser: false,
  accepted_responsibility: true,
  ...over,
});

function Probe() {
  return <output data-testid="path">{useLocation().pathname}</output>;
}

function show(path: string) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <ShellRouter />
      <Probe />
    </MemoryRouter>,
  );
}

const path = () => screen.getByTestId("path").textContent;
const title = () => screen.getByTestId("header-title").textContent;

beforeEach(() => {
  auth.updateLanguage = vi.fn(async () => undefined);
  auth.set({ status: "signedOut", user: null, token: null });
});

describe("guarded locations", () => {
  it("a guarded path shows Loading... while the session loads, then the screen", async () => {
    auth.set({ status: "loading", user: null, token: null });
    show("/dive-planner");
    expect(screen.getByText("Loading...")).toBeTruthy();
    act(() => auth.set({ status: "signedIn", user: user(), token: "t" }));
    expect(title()).toBe("Dive Planner");
    expect(await screen.findByTestId("planner-screen")).toBeTruthy();
    expect(path()).toBe("/dive-planner");
  });

  it("a guarded path while signed out goes to the welcome screen", () => {
    show("/dive-planner");
    expect(path()).toBe("/");
    expect(screen.getByText("Important Safety Notice")).toBeTruthy();
  });

  it("a restored session on / lands on the dashboard", async () => {
    auth.set({ status: "loading", user: null, token: null });
    show("/");
    act(() => auth.set({ status: "signedIn", user: user(), token: "t" }));
    expect(path()).toBe("/dashboard");
    expect(title()).toBe("Dashboard");
  });

  it.each([
    ["/admin/users", "Users"],
    ["/admin", "Dashboard"],
    ["/dashboard/extra", "Dashboard"],
  ])("%s without rights shows the not-found page inside the layout titled %s", (p, want) => {
    auth.set({ status: "signedIn", user: user(), token: "t" });
    show(p);
    expect(screen.getByTestId("not-found")).toBeTruthy();
    expect(screen.getByRole("navigation")).toBeTruthy();
    expect(title()).toBe(want);
  });

  it("a language-prefixed path is replaced by /404", () => {
    auth.set({ status: "signedIn", user: user(), token: "t" });
    show("/en/dashboard");
    expect(path()).toBe("/404");
    expect(screen.getByText("You've dived too deep!")).toBeTruthy();
  });

  it("the admin group appears in the user menu only for superusers", async () => {
    auth.set({ status: "signedIn", user: user({ is_superuser: true }), token: "t" });
    show("/dashboard");
    await userEvent.click(screen.getAllByRole("button", { name: /^User menu/ })[0]);
    const menu = screen.getByRole("menu");
    expect(
      within(menu)
        .getAllByRole("menuitem")
        .map((b) => b.textContent),
    ).toEqual(["Account", "Diver Profile", "Users", "Email Logs", "Logout"]);
    await userEvent.click(within(menu).getByRole("menuitem", { name: "Email Logs" }));
    await waitFor(() => expect(path()).toBe("/admin/emails"));
    expect(title()).toBe("Email Logs");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("logout from the user menu returns to the welcome screen's sign-in step", async () => {
    localStorage.setItem("disclaimer_accepted", "true");
    auth.set({ status: "signedIn", user: user(), token: "t" });
    show("/conversions");
    await userEvent.click(screen.getAllByRole("button", { name: /^User menu/ })[0]);
    expect(
      within(screen.getByRole("menu"))
        .getAllByRole("menuitem")
        .map((b) => b.textContent),
    ).toEqual(["Account", "Diver Profile", "Logout"]);
    await userEvent.click(screen.getByRole("menuitem", { name: "Logout" }));
    expect(path()).toBe("/");
    expect(screen.getByRole("button", { name: "Login" })).toBeTruthy();
  });
});

describe("welcome screen", () => {
  it("accepting the safety notice stores it and shows the sign-in step", async () => {
    show("/");
    expect(screen.queryByRole("button", { name: "Login" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "I Understand and Accept" }));
    expect(localStorage.getItem("disclaimer_accepted")).toBe("true");
    expect(screen.getByText("Professional dive planning tools at your fingertips")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Sign Up" })).toBeTruthy();
  });

  it("goes straight to the sign-in step once the notice was accepted", () => {
    localStorage.setItem("disclaimer_accepted", "true");
    show("/");
    expect(screen.queryByText("Important Safety Notice")).toBeNull();
    expect(screen.getByRole("button", { name: "Login" })).toBeTruthy();
  });
});

describe("language switcher", () => {
  async function choosePolish() {
    await userEvent.click(screen.getByRole("button", { name: /^Language/ }));
    await userEvent.click(screen.getByRole("button", { name: /Polski/ }));
  }

  it("signed out: switches the texts and stores the code without calling the service", async () => {
    show("/");
    await choosePolish();
    expect(localStorage.getItem("uiLanguage")).toBe("pl");
    expect(screen.getByText("Ważna informacja o bezpieczeństwie")).toBeTruthy();
    expect(auth.updateLanguage).not.toHaveBeenCalled();
  });

  it("signed in: also records the language on the account", async () => {
    auth.set({ status: "signedIn", user: user(), token: "t" });
    show("/dashboard");
    await choosePolish();
    expect(title()).toBe("Pulpit");
    expect(auth.updateLanguage).toHaveBeenCalledExactlyOnceWith("pl");
  });
});

describe("responsibility confirmation", () => {
  it("records an accepted notice on the account exactly once", async () => {
    localStorage.setItem("disclaimer_accepted", "true");
    const accept = vi
      .spyOn(accountServiceClient, "acceptResponsibility")
      .mockImplementation(async () => user({ accepted_responsibility: true }));
    auth.set({ status: "signedIn", user: user({ accepted_responsibility: false }), token: "t" });
    show("/dashboard");
    await waitFor(() => expect((auth.get().user as AccountUser).accepted_responsibility).toBe(true));
    act(() => auth.set({ status: "signedIn", user: auth.get().user as AccountUser, token: "t" }));
    expect(accept).toHaveBeenCalledExactlyOnceWith("t");
  });

  it("sends nothing when the notice was not accepted on this machine, and ignores failures", async () => {
    const accept = vi.spyOn(accountServiceClient, "acceptResponsibility").mockRejectedValue(new Error("down"));
    auth.set({ status: "signedIn", user: user({ accepted_responsibility: false }), token: "t" });
    show("/dashboard");
    expect(accept).not.toHaveBeenCalled();
    localStorage.setItem("disclaimer_accepted", "true");
    act(() => auth.set({ status: "signedIn", user: user({ accepted_responsibility: false }), token: "t2" }));
    await waitFor(() => expect(accept).toHaveBeenCalledTimes(1));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
