// The depth levels of a multi-level dive: proposals, ordering and the gases a level may use.
import { maxOperatingDepth } from "../../engine/engine";
import type { DiveLevel, GasMix } from "../../engine/engine";

export interface LevelForm {
  depth: number;
  duration: number;
  gasId?: string;
}

/** Levels in their `order`. */
export function orderedLevels(levels: readonly DiveLevel[]): DiveLevel[] {
  return [...levels].sort((a, b) => a.order - b.order);
}

/** A new level's proposal: 10 m above the deepest other level (at least 5 m), else 20 m; 10 min. */
export function proposedLevel(levels: readonly DiveLevel[], editingId?: string): LevelForm {
  const deepest = Math.max(0, ...levels.filter((l) => l.id !== editingId).map((l) => l.depth));
  return { depth: deepest > 0 ? Math.max(5, deepest - 10) : 20, duration: 10 };
}

/** The dialog's starting values: given data (a depth or a duration) or the proposal. */
export function initialLevelForm(
  data: Partial<LevelForm> | undefined,
  levels: readonly DiveLevel[],
  editingId?: string,
): LevelForm {
  if (data && (data.depth !== undefined || data.duration !== undefined))
    return { depth: data.depth ?? 20, duration: data.duration ?? 10, gasId: data.gasId };
  return proposedLevel(levels, editingId);
}

/** Appends a level at the end. */
export function addLevel(levels: readonly DiveLevel[], form: LevelForm, now = Date.now()): DiveLevel[] {
  const level: DiveLevel = { id: `level-${now}`, depth: form.depth, duration: form.duration, order: levels.length };
  if (form.gasId) level.gasId = form.gasId;
  return [...levels, level];
}

/** Replaces depth, duration and gas of one level. */
export function editLevel(levels: readonly DiveLevel[], id: string, form: LevelForm): DiveLevel[] {
  return levels.map((l) => {
    if (l.id !== id) return l;
    const next: DiveLevel = { ...l, depth: form.depth, duration: form.duration };
    if (form.gasId) next.gasId = form.gasId;
    else delete next.gasId;
    return next;
  });
}

/** Removes a level and renumbers the rest 0, 1, 2 … in their order. */
export function deleteLevel(levels: readonly DiveLevel[], id: string): DiveLevel[] {
  return orderedLevels(levels.filter((l) => l.id !== id)).map((l, i) => ({ ...l, order: i }));
}

/** Swaps the `order` of a level and its neighbour above (-1) or below (+1). */
export function moveLevel(levels: readonly DiveLevel[], id: string, direction: -1 | 1): DiveLevel[] {
  const ordered = orderedLevels(levels);
  const index = ordered.findIndex((l) => l.id === id);
  const other = ordered[index + direction];
  if (index < 0 || !other) return [...levels];
  const mine = ordered[index];
  return levels.map((l) =>
    l.id === mine.id ? { ...l, order: other.order } : l.id === other.id ? { ...l, order: mine.order } : l,
  );
}

/** MOD in whole metres of a gas at a limit. */
export function gasMod(gas: GasMix, limit: number): number {
  return maxOperatingDepth(gas.o2, limit);
}

/** The deco gases a level at `depth` may breathe: those whose MOD at the deco limit reaches it. */
export function offeredLevelGases(decoGases: readonly GasMix[], depth: number, decoPpo2: number): GasMix[] {
  return decoGases.filter((g) => gasMod(g, decoPpo2) >= depth);
}

/** The chosen level gas after the offer changed: back to the bottom gas when it left the offer. */
export function keptLevelGas(gasId: string | undefined, offered: readonly GasMix[]): string | undefined {
  if (!gasId || offered.length === 0) return gasId;
  return offered.some((g) => g.id === gasId) ? gasId : undefined;
}
