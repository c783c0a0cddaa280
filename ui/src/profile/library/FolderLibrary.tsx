/**
 * A list of items in one level of folders: folders first (collapsed at first, with their item count),
 * then the items without a folder. Items are dragged by their handle, with the pointer or from the
 * keyboard (Space or Enter picks up, arrows move, Space or Enter drops, Escape cancels), onto a folder
 * or onto the area without a folder.
 */
import { useState, type ReactNode } from "react";
import {
  DndContext,
  DragOverlay,
  KeyboardSensor,
  PointerSensor,
  pointerWithin,
  rectIntersection,
  useDraggable,
  useDroppable,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { ChevronDown, ChevronRight, Folder, FolderOpen, GripVertical } from "lucide-react";
import { useTranslation } from "react-i18next";
import {
  acceptsDrop,
  draggedItemId,
  folderOf,
  folderTargetId,
  itemDragId,
  moveForDrop,
  UNFILED_TARGET_ID,
  type FiledItem,
} from "./dropRules";
import { FolderNameEditor } from "./FolderNameEditor";
import { ItemMenu, type MenuEntry } from "./ItemMenu";

export interface LibraryFolder {
  id: number;
  name: string;
}

export interface FolderLibraryProps<I extends FiledItem> {
  folders: readonly LibraryFolder[];
  items: readonly I[];
  /** The row's text beside the handle. */
  renderItem: (item: I) => ReactNode;
  itemMenu: (item: I) => MenuEntry[];
  onItemPress?: (item: I) => void;
  onMove: (item: I, folderId: number | null) => void;
  onRenameFolder: (folder: LibraryFolder, name: string) => Promise<boolean>;
  onDeleteFolder: (folder: LibraryFolder) => void;
  /** Test id prefix of the rows ("tank", "plan"). */
  kind: string;
}

// The pointer decides where a pointer drag is; a keyboard drag has no pointer, so its moved rectangle does.
const collision: CollisionDetection = (args) => {
  const hits = pointerWithin(args);
  return hits.length > 0 ? hits : rectIntersection(args);
};

function ItemRow<I extends FiledItem>({ item, props }: { item: I; props: FolderLibraryProps<I> }) {
  const { t } = useTranslation();
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, isDragging } = useDraggable({
    id: itemDragId(item.id),
  });
  const press = props.onItemPress;
  return (
    <li
      ref={setNodeRef}
      data-testid={`${props.kind}-row-${item.id}`}
      className={`flex items-center gap-2 rounded-md px-2 py-1.5 hover:bg-surface-2 ${isDragging ? "opacity-50" : ""}`}
    >
      <button
        ref={setActivatorNodeRef}
        type="button"
        aria-label={t("dashboard.dragHandle")}
        className="cursor-grab touch-none rounded p-0.5 text-muted hover:text-fg focus-ring"
        {...attributes}
        {...listeners}
      >
        <GripVertical size={16} aria-hidden="true" />
      </button>
      {press ? (
        <button type="button" onClick={() => press(item)} className="min-w-0 flex-1 text-left focus-ring rounded">
          {props.renderItem(item)}
        </button>
      ) : (
        <div className="min-w-0 flex-1">{props.renderItem(item)}</div>
      )}
      <ItemMenu entries={props.itemMenu(item)} />
    </li>
  );
}

function DropArea({
  id,
  accepts,
  children,
  className = "",
  testId,
}: {
  id: string;
  accepts: boolean;
  children: ReactNode;
  className?: string;
  testId?: string;
}) {
  const { setNodeRef, isOver } = useDroppable({ id, disabled: !accepts });
  return (
    <div
      ref={setNodeRef}
      data-testid={testId}
      data-drop-over={isOver && accepts ? "true" : undefined}
      className={`rounded-md transition-colors ${isOver && accepts ? "bg-accent/15 ring-2 ring-accent" : ""} ${className}`}
    >
      {children}
    </div>
  );
}

export function FolderLibrary<I extends FiledItem>(props: FolderLibraryProps<I>) {
  const { t } = useTranslation();
  const { folders, items } = props;
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(new Set());
  const [renaming, setRenaming] = useState<number | null>(null);
  const [dragged, setDragged] = useState<I | null>(null);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor),
  );

  const toggle = (id: number) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const onDragStart = (event: DragStartEvent) => {
    const id = draggedItemId(event.active.id);
    setDragged(items.find((item) => item.id === id) ?? null);
  };
  const onDragEnd = (event: DragEndEvent) => {
    setDragged(null);
    const move = moveForDrop(event.active.id, event.over?.id, items);
    if (move) props.onMove(move.item, move.folderId);
  };

  const unfiled = items.filter((item) => folderOf(item) === null);
  const list = (rows: readonly I[]) => (
    <ul className="flex flex-col">
      {rows.map((item) => (
        <ItemRow key={item.id} item={item} props={props} />
      ))}
    </ul>
  );

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={collision}
      onDragStart={onDragStart}
      onDragEnd={onDragEnd}
      onDragCancel={() => setDragged(null)}
    >
      <div className="flex flex-col gap-1">
        {folders.map((folder) => {
          const open = expanded.has(folder.id);
          const inside = items.filter((item) => folderOf(item) === folder.id);
          const FolderIcon = open ? FolderOpen : Folder;
          const Chevron = open ? ChevronDown : ChevronRight;
          return (
            <DropArea
              key={folder.id}
              id={folderTargetId(folder.id)}
              accepts
              testId={`${props.kind}-folder-${folder.id}`}
            >
              {renaming === folder.id ? (
                <FolderNameEditor
                  initial={folder.name}
                  confirmLabel={t("common.save")}
                  onConfirm={async (name) => {
                    const done = await props.onRenameFolder(folder, name);
                    if (done) setRenaming(null);
                    return done;
                  }}
                  onCancel={() => setRenaming(null)}
                />
              ) : (
                <div className="flex items-center gap-2 rounded-md px-2 py-1.5 hover:bg-surface-2">
                  <button
                    type="button"
                    aria-expanded={open}
                    onClick={() => toggle(folder.id)}
                    className="flex min-w-0 flex-1 items-center gap-2 rounded text-left focus-ring"
                  >
                    <FolderIcon size={18} className="shrink-0 text-[var(--vz-accent-text)]" aria-hidden="true" />
                    <span className="truncate font-medium text-fg">{folder.name}</span>
                    <span className="text-xs text-muted">({inside.length})</span>
                    <Chevron size={16} className="ml-auto shrink-0 text-muted" aria-hidden="true" />
                  </button>
                  <ItemMenu
                    entries={[
                      { label: t("common.edit"), onSelect: () => setRenaming(folder.id) },
                      { label: t("common.delete"), onSelect: () => props.onDeleteFolder(folder), danger: true },
                    ]}
                  />
                </div>
              )}
              {open ? (
                <div className="ml-6 border-l border-line pl-2">
                  {inside.length > 0 ? (
                    list(inside)
                  ) : (
                    <p className="px-2 py-1 text-sm italic text-muted">{t("dashboard.emptyFolder")}</p>
                  )}
                </div>
              ) : null}
            </DropArea>
          );
        })}
        <DropArea
          id={UNFILED_TARGET_ID}
          accepts={dragged !== null && acceptsDrop({ kind: "unfiled" }, dragged)}
          className="min-h-8"
          testId={`${props.kind}-unfiled`}
        >
          {list(unfiled)}
        </DropArea>
      </div>
      <DragOverlay dropAnimation={null}>
        {dragged ? (
          <div className="flex items-center gap-2 rounded-md border border-line bg-surface-1 px-2 py-1.5 shadow-lg">
            <GripVertical size={16} className="text-muted" aria-hidden="true" />
            {props.renderItem(dragged)}
          </div>
        ) : null}
      </DragOverlay>
    </DndContext>
  );
}
