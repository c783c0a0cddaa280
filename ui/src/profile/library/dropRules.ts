/**
 * Moving an item (a saved tank or plan) between folders by dragging: which targets take which item,
 * and what a drop asks of the service. Identifiers travel through the drag as text.
 */

export interface FiledItem {
  id: number;
  folder_id?: number | null;
}

/** Where an item can be dropped: one folder (its row or open content), or the area without a folder. */
export type DropTarget = { kind: "folder"; folderId: number } | { kind: "unfiled" };

const ITEM_PREFIX = "item:";
const FOLDER_PREFIX = "folder:";
export const UNFILED_TARGET_ID = "unfiled";

export const itemDragId = (id: number) => `${ITEM_PREFIX}${id}`;
export const folderTargetId = (id: number) => `${FOLDER_PREFIX}${id}`;

function integerAfter(prefix: string, text: string): number | null {
  if (!text.startsWith(prefix)) return null;
  const rest = text.slice(prefix.length);
  return /^\d+$/.test(rest) ? Number(rest) : null;
}

/** The item id a drag carries, read back as an integer; null when unreadable. */
export function draggedItemId(dragId: string | number): number | null {
  return integerAfter(ITEM_PREFIX, String(dragId));
}

export function dropTargetOf(targetId: string | number): DropTarget | null {
  const text = String(targetId);
  if (text === UNFILED_TARGET_ID) return { kind: "unfiled" };
  const folderId = integerAfter(FOLDER_PREFIX, text);
  return folderId === null ? null : { kind: "folder", folderId };
}

export const folderOf = (item: FiledItem): number | null => item.folder_id ?? null;

/** The area without a folder takes an item only while that item is in a folder. */
export function acceptsDrop(target: DropTarget, item: FiledItem): boolean {
  return target.kind === "folder" || folderOf(item) !== null;
}

/**
 * The folder a drop moves the item to (null: out of any folder), or undefined when the drop changes
 * nothing: unreadable ids, an item that is not loaded, a target it is already in.
 */
export function moveForDrop<T extends FiledItem>(
  dragId: string | number,
  targetId: string | number | null | undefined,
  items: readonly T[],
): { item: T; folderId: number | null } | undefined {
  if (targetId === null || targetId === undefined) return undefined;
  const id = draggedItemId(dragId);
  const target = dropTargetOf(targetId);
  if (id === null || target === null) return undefined;
  const item = items.find((entry) => entry.id === id);
  if (!item || !acceptsDrop(target, item)) return undefined;
  const folderId = target.kind === "folder" ? target.folderId : null;
  return folderOf(item) === folderId ? undefined : { item, folderId };
}
