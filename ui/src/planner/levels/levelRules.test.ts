import { beforeAll, describe, expect, it } from "vitest";
import { createGasMix, type DiveLevel } from "../../engine/engine";
import { loadTestEngine } from "../../test/engine";
import { addLevel, deleteLevel, keptLevelGas, moveLevel, offeredLevelGases, proposedLevel } from "./levelRules";

beforeAll(async () => {
  await loadTestEngine();
});

const level = (id: string, depth: number, order: number): DiveLevel => ({ id, depth, duration: 10, order });

describe("depth levels", () => {
  it.each([
    [[], 20],
    [[level("a", 40, 0), level("b", 30, 1)], 30],
    [[level("a", 12, 0)], 5],
  ])("after %j a new level proposes %d m for 10 min", (levels, depth) => {
    expect(proposedLevel(levels)).toEqual({ depth, duration: 10 });
  });

  it("the level being edited is not counted in the proposal", () => {
    expect(proposedLevel([level("a", 40, 0), level("b", 30, 1)], "a").depth).toBe(20);
  });

  it("deleting the middle of three renumbers 0 and 1; moving swaps neighbours' order", () => {
    const three = [level("a", 40, 0), level("b", 30, 1), level("c", 20, 2)];
    expect(deleteLevel(three, "b").map((l) => [l.id, l.order])).toEqual([
      ["a", 0],
      ["c", 1],
    ]);
    const moved = moveLevel(three, "c", -1);
    expect(moved.map((l) => [l.id, l.order])).toEqual([
      ["a", 0],
      ["b", 2],
      ["c", 1],
    ]);
    expect(moveLevel(three, "a", -1)).toEqual(three);
  });

  it("a new level is appended with a time-based id and the next order", () => {
    const levels = addLevel([level("a", 40, 0)], { depth: 21, duration: 5, gasId: "g" }, 1700000000000);
    expect(levels[1]).toEqual({ id: "level-1700000000000", depth: 21, duration: 5, order: 1, gasId: "g" });
  });

  it("offers deco gases whose MOD at the deco limit reaches the level; a gas that left the offer returns to bottom gas", () => {
    const ean50 = createGasMix(50, 0, false, true, 1.6);
    const oxygen = createGasMix(100, 0, false, true, 1.6);
    expect(offeredLevelGases([ean50, oxygen], 21, 1.6)).toEqual([ean50]);
    expect(offeredLevelGases([ean50, oxygen], 6, 1.6)).toEqual([ean50, oxygen]);
    expect(keptLevelGas(oxygen.id, [ean50])).toBeUndefined();
    expect(keptLevelGas(oxygen.id, [])).toBe(oxygen.id);
  });
});
