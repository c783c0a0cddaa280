import { describe, expect, it } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { Link, MemoryRouter, Route, Routes } from "react-router-dom";
import { numberSpec } from "../../account/diverProfileFields";
import type { DiverProfile } from "../../account/client/types";
import { formatValue, settledValue, typedValue } from "./numberEntry";
import { bothGasSwitchesOn, draftReducer } from "./profileDraft";
import { useUnsavedChangesGuard } from "./useUnsavedChangesGuard";
import { UnsavedChangesDialog } from "./UnsavedChangesDialog";

describe("numeric entry of the diver profile", () => {
  const ppo2 = numberSpec("active_ppo2");
  const sac = numberSpec("sac_rate");
  const switchTime = numberSpec("gas_switch_duration");

  it.each([
    // field, typed text, value while typing (null: unchanged), value once left, text once left
    [ppo2, "2,5", null, 2, "2.0"],
    [ppo2, "1,3", 1.3, 1.3, "1.3"],
    [ppo2, " 1.25 bar", 1.25, 1.25, "1.3"],
    [ppo2, "0.05", null, 0.1, "0.1"],
    [sac, "0", null, 1, "1"],
    [sac, "abc", null, 1, "1"],
    [sac, "150", null, 100, "100"],
    [sac, "17.5", 17.5, 17.5, "17.5"],
    [switchTime, "", null, 0, "0"],
  ])("%# %s typed as %j", (spec, text, whileTyping, left, shown) => {
    expect(typedValue(text, spec.profile)).toBe(whileTyping);
    const settled = settledValue(text, spec.profile);
    expect(settled).toBe(left);
    expect(formatValue(settled, spec.decimals)).toBe(shown);
  });
});

describe("diver-profile draft", () => {
  const record = {
    measurement_system: "metric",
    switch_deco_gas_on_mod: false,
    switch_deco_gas_at_first_stop: true,
    round_stops_to_minutes: true,
    future_field: "kept",
  } as unknown as DiverProfile;

  it("turning one gas switch on turns the other off; turning off leaves both off; others alone", () => {
    let draft = draftReducer({ record, dirty: false }, { type: "switch", field: "switch_deco_gas_on_mod", on: true });
    expect([draft.record.switch_deco_gas_on_mod, draft.record.switch_deco_gas_at_first_stop]).toEqual([true, false]);
    expect(draft.dirty).toBe(true);
    draft = draftReducer(draft, { type: "switch", field: "switch_deco_gas_on_mod", on: false });
    expect([draft.record.switch_deco_gas_on_mod, draft.record.switch_deco_gas_at_first_stop]).toEqual([false, false]);
    draft = draftReducer(draft, { type: "switch", field: "round_stops_to_minutes", on: false });
    expect(draft.record.switch_deco_gas_at_first_stop).toBe(false);
    expect(draft.record.future_field).toBe("kept");
  });

  it("an unchanged number leaves the form clean; both flags sent on by the service block saving", () => {
    const draft = draftReducer(
      { record: { ...record, gf_low: 30 }, dirty: false },
      { type: "number", field: "gf_low", value: 30 },
    );
    expect(draft.dirty).toBe(false);
    expect(bothGasSwitchesOn({ ...record, switch_deco_gas_on_mod: true })).toBe(true);
  });
});

function Guarded({ dirty }: { dirty: boolean }) {
  const guard = useUnsavedChangesGuard(dirty);
  return (
    <>
      <Link to="/dashboard">away</Link>
      <Link to="/diver-profile?x=1">same screen</Link>
      <UnsavedChangesDialog guard={guard} />
    </>
  );
}

function renderGuarded(dirty: boolean) {
  window.history.replaceState(null, "", "/diver-profile");
  return render(
    <MemoryRouter initialEntries={["/diver-profile"]}>
      <Routes>
        <Route path="/diver-profile" element={<Guarded dirty={dirty} />} />
        <Route path="/dashboard" element={<p>dashboard screen</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

describe("unsaved-changes guard", () => {
  it("holds a link to another screen until the user leaves; Stay keeps the screen", () => {
    renderGuarded(true);
    fireEvent.click(screen.getByText("away"));
    expect(screen.getByRole("dialog").textContent).toContain("Unsaved Changes");
    fireEvent.click(screen.getByText("Stay and Save"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByText("dashboard screen")).toBeNull();
    fireEvent.click(screen.getByText("away"));
    act(() => {
      fireEvent.click(screen.getByText("Leave Without Saving"));
    });
    expect(screen.queryByText("dashboard screen")).not.toBeNull();
  });

  it("lets links go without changes, and asks before the window closes only with changes", () => {
    const event = () => new Event("beforeunload", { cancelable: true });
    const { unmount } = renderGuarded(false);
    const clean = event();
    window.dispatchEvent(clean);
    expect(clean.defaultPrevented).toBe(false);
    fireEvent.click(screen.getByText("away"));
    expect(screen.queryByText("dashboard screen")).not.toBeNull();
    unmount();
    renderGuarded(true);
    const dirty = event();
    window.dispatchEvent(dirty);
    expect(dirty.defaultPrevented).toBe(true);
  });
});
