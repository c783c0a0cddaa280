import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { applyStoredTheme, flippedTheme, themeFromStored } from "./theme";
import { ThemeToggle } from "./ThemeToggle";

const themeColour = () => document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content;
const isDark = () => document.documentElement.classList.contains("dark");

/** A system colour preference the test can change while the interface runs. */
function fakeSystem(light: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: light,
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  };
  vi.stubGlobal(
    "matchMedia",
    vi.fn(() => query),
  );
  return {
    set(next: boolean) {
      query.matches = next;
      act(() => listeners.forEach((l) => l()));
    },
  };
}

describe("theme", () => {
  beforeEach(() => vi.unstubAllGlobals());
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    [null, "dark", "dark"],
    [null, "light", "light"],
    ["dark", "light", "dark"],
    ["light", "dark", "light"],
    ["solarized", "dark", "light"],
  ] as const)("stored %s with the system %s starts %s", (stored, system, want) => {
    expect(themeFromStored(stored, system)).toBe(want);
  });

  it.each([
    ["light", "dark"],
    ["dark", "light"],
    ["solarized", "light"],
  ])("toggle flips %s to %s", (from, to) => {
    expect(flippedTheme(from)).toBe(to);
  });

  it("without a system preference the first start is dark, and nothing is stored until the diver chooses", () => {
    expect(applyStoredTheme()).toBe("dark");
    expect(isDark()).toBe(true);
    render(<ThemeToggle />);
    expect(localStorage.getItem("theme")).toBeNull();
    expect(themeColour()).toBe("#0f172a");
    expect(screen.getByRole("button", { name: "Switch to light mode" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Use the system's theme" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("follows the system live until the diver chooses, remembers the choice, and goes back to the system", async () => {
    const system = fakeSystem(true);
    expect(applyStoredTheme()).toBe("light");
    render(<ThemeToggle />);
    expect([isDark(), themeColour()]).toEqual([false, "#ffffff"]);
    system.set(false);
    expect([isDark(), themeColour(), localStorage.getItem("theme")]).toEqual([true, "#0f172a", null]);
    expect(screen.getByRole("button", { name: "Switch to light mode" })).toBeTruthy();

    await userEvent.click(screen.getByRole("button", { name: "Switch to light mode" }));
    expect([isDark(), localStorage.getItem("theme")]).toEqual([false, "light"]);
    const followSystem = screen.getByRole("button", { name: "Use the system's theme" });
    expect(followSystem.getAttribute("aria-pressed")).toBe("false");
    system.set(false); // a chosen theme stays whatever the system does
    expect(isDark()).toBe(false);

    await userEvent.click(followSystem);
    expect([isDark(), localStorage.getItem("theme"), followSystem.getAttribute("aria-pressed")]).toEqual([
      true,
      null,
      "true",
    ]);
    system.set(true);
    expect(isDark()).toBe(false);
  });

  it("pressing twice returns to the starting theme and stored value", async () => {
    localStorage.setItem("theme", "light");
    applyStoredTheme();
    render(<ThemeToggle />);
    const button = screen.getByRole("button", { name: "Switch to dark mode" });
    await userEvent.click(button);
    expect([localStorage.getItem("theme"), isDark(), themeColour()]).toEqual(["dark", true, "#0f172a"]);
    expect(button.getAttribute("aria-label")).toBe("Switch to light mode");
    await userEvent.click(button);
    expect([localStorage.getItem("theme"), isDark(), themeColour()]).toEqual(["light", false, "#ffffff"]);
  });
});
