import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { beforeAll, describe, expect, it, vi } from "vitest";
import type { SavedTank } from "../account/client/types";
import { loadTestEngine } from "../test/engine";
import { DivePlanner } from "./DivePlanner";
import { plannerTestClient, renderSignedIn, settle } from "./testing";

beforeAll(async () => {
  await loadTestEngine();
});

async function openPlanner(profile = {}) {
  const client = plannerTestClient({ measurement_system: "metric", ...profile });
  await renderSignedIn(
    <MemoryRouter>
      <DivePlanner client={client} />
    </MemoryRouter>,
    client,
  );
  return client;
}

async function typeInto(testId: string, text: string) {
  fireEvent.change(screen.getByTestId(testId), { target: { value: text } });
}

async function addBottomGas(count: number) {
  await userEvent.click(screen.getByRole("button", { name: "Add Bottom Gas" }));
  const dialog = screen.getByTestId("tank-dialog");
  for (let i = 1; i < count; i++) await userEvent.click(within(dialog).getByRole("button", { name: "One tank more" }));
  await userEvent.click(within(dialog).getByRole("button", { name: "Add" }));
}

describe("DivePlanner", { timeout: 20000 }, () => {
  it("computes nothing until a bottom gas exists or while a field is not a number; a plan short of gas cannot be saved; a deco gas makes it valid", async () => {
    await openPlanner();
    await typeInto("depth-input", "40");
    await typeInto("time-input", "20");
    await settle(350);
    expect(screen.queryByTestId("plan-results")).toBeNull();
    expect(screen.getByTestId("plan-missing").textContent).toContain("Add a bottom gas");
    await addBottomGas(2);
    expect(screen.getByTestId("bottom-group").textContent).toContain("2 × 12L");
    expect(screen.getByTestId("bottom-group").textContent).toContain("4800L");
    await settle(350);
    const saveButton = () => screen.getByRole("button", { name: "Save Plan" }) as HTMLButtonElement;
    expect(screen.getByTestId("plan-results").textContent).toContain("Insufficient gas in Back Gas (2×12L)");
    // A plan short of gas still shows what the dive would need; it cannot be saved.
    expect(screen.getByTestId("profile-card")).toBeTruthy();
    expect(saveButton().disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Add Deco Gas" }));
    expect(screen.getByTestId("tank-dialog-gas").textContent).toContain("MOD: 22m");
    await userEvent.click(within(screen.getByTestId("tank-dialog")).getByRole("button", { name: "Add" }));
    expect(screen.getByTestId("deco-tank").textContent).toContain("EAN50");
    await settle(350);
    expect(screen.getByTestId("profile-card")).toBeTruthy();
    expect(saveButton().disabled).toBe(false);
    // Clearing the depth clears the result at once.
    await typeInto("depth-input", "");
    expect(screen.queryByTestId("plan-results")).toBeNull();
    expect(saveButton().disabled).toBe(true);
    // Text that is not a plain number, in a main field or a settings field, plans nothing.
    for (const text of ["1e2", "4.0.5", "4O"]) {
      await typeInto("depth-input", "40");
      await settle(350);
      expect(screen.getByTestId("plan-results")).toBeTruthy();
      await typeInto("depth-input", text);
      await settle(350);
      expect(screen.queryByTestId("plan-results")).toBeNull();
      expect(screen.getByTestId("depth-input-error").textContent).toContain("plain number");
      expect(screen.getByTestId("plan-missing").textContent).toContain("Nothing is planned until it is corrected");
    }
    await typeInto("depth-input", "40");
    await userEvent.click(screen.getByRole("button", { name: /Plan Settings/ }));
    fireEvent.change(screen.getByLabelText("GF Low"), { target: { value: "3O" } });
    await settle(350);
    expect(screen.queryByTestId("plan-results")).toBeNull();
    expect(saveButton().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("GF Low"), { target: { value: "30" } });
    await settle(350);
    expect(screen.getByTestId("plan-results")).toBeTruthy();
  });

  it("a settings field clamps when left, and the unit button shows the same depth in feet", async () => {
    await openPlanner();
    await userEvent.click(screen.getByRole("button", { name: /Plan Settings/ }));
    const ppo2 = screen.getByLabelText("Active PPO₂") as HTMLInputElement;
    fireEvent.change(ppo2, { target: { value: "45" } });
    fireEvent.blur(ppo2);
    expect(ppo2.value).toBe("1.6");
    await typeInto("depth-input", "40");
    await userEvent.click(screen.getAllByRole("button", { name: "Switch to feet" })[0]);
    expect((screen.getByTestId("depth-input") as HTMLInputElement).value).toBe("131.2");
    expect(screen.getByRole("switch", { name: "Imperial Units" }).getAttribute("aria-checked")).toBe("true");
    expect((screen.getByLabelText("Descent Speed") as HTMLInputElement).value).toBe("59");
  });

  it("offers saved bottom tanks in the bottom-gas dialog and fills the form from the chosen one", async () => {
    const client = plannerTestClient();
    const saved = {
      id: 7,
      name: "Twin 12",
      o2: 32,
      he: 0,
      volume: 12,
      start_pressure: 232,
      reserve_pressure: 50,
      tank_count: 2,
      is_bottom_gas: true,
      is_deco_gas: false,
      folder_id: null,
    } as SavedTank;
    vi.spyOn(client, "listSavedTanks").mockResolvedValue([
      saved,
      { ...saved, id: 8, name: "Stage", is_bottom_gas: false },
    ]);
    vi.spyOn(client, "fetchSavedTank").mockResolvedValue(saved);
    await renderSignedIn(
      <MemoryRouter>
        <DivePlanner client={client} />
      </MemoryRouter>,
      client,
    );
    await userEvent.click(screen.getByRole("button", { name: "Add Bottom Gas" }));
    await settle();
    await userEvent.click(screen.getByRole("button", { name: "Select from saved tanks" }));
    const list = screen.getByTestId("saved-tank-list");
    expect(within(list).getAllByRole("button")).toHaveLength(1);
    expect(list.textContent).toContain("EAN32 • 12 L @ 232 bar (×2)");
    await userEvent.click(within(list).getByRole("button"));
    await act(async () => undefined);
    expect(screen.getByTestId("tank-count").textContent).toBe("2");
    expect(screen.getByTestId("tank-dialog-total").textContent).toContain("5568 L");
  });
});
