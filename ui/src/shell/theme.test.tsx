import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { applyStoredTheme, flippedTheme, themeFromStored } from "./theme";
import { ThemeToggle } from "./ThemeToggle";

const themeColour = () => document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content;
const isDark = () => document.documentElement.classList.contains("dark");

describe("theme", () => {
  it.each([
    [null, "dark"],
    ["dark", "dark"],
    ["light", "light"],
    ["solarized", "light"],
  ] as const)("stored %s starts %s", (stored, want) => {
    expect(themeFromStored(stored)).toBe(want);
  });

  it.each([
    ["light", "dark"],
    ["dark", "light"],
    ["solarized", "light"],
  ])("toggle flips %s to %s", (from, to) => {
    expect(flippedTheme(from)).toBe(to);
  });

  it("first start on an empty store is dark and the toggle records it", () => {
    expect(applyStoredTheme()).toBe("dark");
    expect(isDark()).toBe(true);
    render(<ThemeToggle />);
    expect(localStorage.getItem("theme")).toBe("dark");
    expect(themeColour()).toBe("#0f172a");
    expect(screen.getByRole("button", { name: "Switch to light mode" })).toBeTruthy();
  });

  it("pressing twice returns to the starting theme and stored value", async () => {
    localStorage.setItem("theme", "light");
    applyStoredTheme();
    render(<ThemeToggle />);
    const button = screen.getByRole("button");
    expect(button.getAttribute("aria-label")).toBe("Switch to dark mode");
    await userEvent.click(button);
    expect([localStorage.getItem("theme"), isDark(), themeColour()]).toEqual(["dark", true, "#0f172a"]);
    expect(button.getAttribute("aria-label")).toBe("Switch to light mode");
    await userEvent.click(button);
    expect([localStorage.getItem("theme"), isDark(), themeColour()]).toEqual(["light", false, "#ffffff"]);
  });
});
