import { beforeAll, describe, expect, it } from "vitest";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { loadTestEngine } from "../../test/engine";
import { defaultPlannerSettings, type Tank } from "../../engine/engine";
import { TanksPanel } from "./TanksPanel";

beforeAll(async () => {
  await loadTestEngine();
});

function Panel() {
  const [tanks, setTanks] = useState<Tank[]>([]);
  return <TanksPanel tanks={tanks} settings={defaultPlannerSettings()} pressureUnit="bar" onChange={setTanks} />;
}

describe("TanksPanel", { timeout: 20000 }, () => {
  it("after the first bottom gas is added, focus is on the new group's edit button; after a deco gas, back on its opener", async () => {
    render(<Panel />);
    await userEvent.click(screen.getByRole("button", { name: "Add Bottom Gas" }));
    await userEvent.click(within(screen.getByTestId("tank-dialog")).getByRole("button", { name: "Add" }));
    expect(screen.queryByTestId("tank-dialog")).toBeNull();
    const edit = within(screen.getByTestId("bottom-group")).getByRole("button", { name: "Edit" });
    expect(document.activeElement).toBe(edit);

    const addDeco = screen.getByRole("button", { name: "Add Deco Gas" });
    await userEvent.click(addDeco);
    await userEvent.click(within(screen.getByTestId("tank-dialog")).getByRole("button", { name: "Add" }));
    expect(screen.getByTestId("deco-tank").textContent).toContain("EAN50");
    expect(document.activeElement).toBe(addDeco);
  });

  it("the bottom-gas dialog counts cylinders and a deco dialog does not", async () => {
    render(<Panel />);
    await userEvent.click(screen.getByRole("button", { name: "Add Bottom Gas" }));
    const dialog = screen.getByTestId("tank-dialog");
    const fewer = within(dialog).getByRole("button", { name: "One tank fewer" }) as HTMLButtonElement;
    expect(fewer.disabled).toBe(true);
    await userEvent.click(within(dialog).getByRole("button", { name: "One tank more" }));
    expect(fewer.disabled).toBe(false);
    expect(screen.getByTestId("tank-dialog-total").textContent).toBe("Total gas available: 4800 L (2 × 2400 L)");
    await userEvent.click(within(dialog).getByRole("button", { name: "Add" }));
    expect(screen.getByTestId("bottom-group").textContent).toContain("2 × 12L");

    await userEvent.click(screen.getByRole("button", { name: "Add Deco Gas" }));
    const deco = screen.getByTestId("tank-dialog");
    expect(within(deco).queryByRole("button", { name: "One tank more" })).toBeNull();
    expect(screen.getByTestId("tank-dialog-gas").textContent).toBe("EAN50 • MOD: 22m");
  });
});
