import { describe, expect, it } from "vitest";
import { acceptsDrop, folderTargetId, itemDragId, moveForDrop, UNFILED_TARGET_ID } from "./dropRules";

describe("dropping an item on a folder or on the area without a folder", () => {
  const items = [
    { id: 1, folder_id: null },
    { id: 2, folder_id: 7 },
    { id: 3 }, // no folder field at all
  ];

  it.each([
    // dragged, target, expected folder (undefined: nothing sent)
    [itemDragId(1), folderTargetId(7), 7],
    [itemDragId(2), folderTargetId(8), 8],
    [itemDragId(2), UNFILED_TARGET_ID, null],
    [itemDragId(2), folderTargetId(7), undefined], // already there
    [itemDragId(1), UNFILED_TARGET_ID, undefined], // already without a folder
    [itemDragId(3), UNFILED_TARGET_ID, undefined],
    [itemDragId(99), folderTargetId(7), undefined], // not loaded
    ["item:abc", folderTargetId(7), undefined], // unreadable id
    ["item:1.5", folderTargetId(7), undefined],
    [itemDragId(1), "folder:x", undefined],
    [itemDragId(1), null, undefined], // dropped nowhere
  ])("%s on %s → %s", (drag, target, folder) => {
    const move = moveForDrop(drag, target, items);
    expect(move?.folderId).toBe(folder);
  });

  it("the area without a folder takes only items that are in a folder", () => {
    expect(acceptsDrop({ kind: "unfiled" }, items[0])).toBe(false);
    expect(acceptsDrop({ kind: "unfiled" }, items[1])).toBe(true);
    expect(acceptsDrop({ kind: "folder", folderId: 7 }, items[1])).toBe(true);
  });
});
