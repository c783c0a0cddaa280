import { ArrowDown, ArrowUp, Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Badge } from "../../shell/components/Badge";
import { Button } from "../../shell/components/Button";
import { Card } from "../../shell/components/Card";
import type { DiveLevel, PlannerSettings, Tank } from "../../engine/engine";
import { formatTrimmed } from "../display";
import { PanelHeading } from "../inputs/FieldLabel";
import { IconAction } from "../tanks/TanksPanel";
import { LevelDialog } from "./LevelDialog";
import { addLevel, deleteLevel, editLevel, gasMod, moveLevel, orderedLevels, type LevelForm } from "./levelRules";

/** "Depth Levels": the ordered levels of a multi-level dive. */
export function DepthLevelsPanel({
  levels,
  tanks,
  settings,
  onChange,
}: {
  levels: DiveLevel[];
  tanks: Tank[];
  settings: PlannerSettings;
  onChange: (levels: DiveLevel[]) => void;
}) {
  const { t } = useTranslation();
  const [editing, setEditing] = useState<DiveLevel | "new" | null>(null);
  const ordered = orderedLevels(levels);
  const bottomGas = tanks.find((tank) => tank.gas.isBottomGas)?.gas ?? null;
  const decoGases = tanks.filter((tank) => tank.gas.isDecoGas).map((tank) => tank.gas);
  const bottomMod = bottomGas ? gasMod(bottomGas, settings.activePpo2) : null;
  const deepest = Math.max(0, ...levels.map((l) => l.depth));
  const total = levels.reduce((sum, l) => sum + l.duration, 0);

  const confirm = (form: LevelForm) => {
    if (editing === "new") onChange(addLevel(levels, form));
    else if (editing) onChange(editLevel(levels, editing.id, form));
    setEditing(null);
  };
  const editingLevel = editing && editing !== "new" ? editing : null;

  return (
    <Card data-testid="levels-panel">
      <PanelHeading
        title={t("planner.levels.title")}
        subtitle={
          levels.length > 0
            ? t("planner.levels.summary", { count: levels.length, depth: formatTrimmed(deepest), time: total })
            : undefined
        }
      />
      {levels.length === 0 ? (
        <div className="rounded-md border border-dashed border-line p-4 text-center">
          <p className="text-sm font-medium text-fg">{t("planner.levels.empty")}</p>
          <p className="text-sm text-muted">{t("planner.levels.emptyHint")}</p>
        </div>
      ) : (
        <ol className="space-y-2">
          {ordered.map((level, i) => {
            const gas = level.gasId ? decoGases.find((g) => g.id === level.gasId) : undefined;
            const exceeds = bottomGas && bottomMod !== null && level.depth > bottomMod;
            return (
              <li
                key={level.id}
                data-testid="level-row"
                className="flex flex-wrap items-center gap-3 rounded-md border border-line bg-surface-2 px-3 py-2"
              >
                <span className="flex h-6 w-6 items-center justify-center rounded-full bg-surface-3 text-xs font-semibold tabular-nums">
                  {i + 1}
                </span>
                <span className="text-sm font-medium text-fg tabular-nums">
                  {t("planner.levels.row", { depth: formatTrimmed(level.depth), duration: level.duration })}
                </span>
                {gas ? <Badge kind="warning">{gas.name}</Badge> : null}
                {exceeds && bottomGas ? (
                  <span className="text-xs text-amber-700 dark:text-amber-300">
                    {t("planner.levels.exceedsMod", { mod: bottomMod, gas: bottomGas.name })}
                  </span>
                ) : null}
                <span className="ml-auto flex gap-1">
                  {i > 0 ? (
                    <IconAction
                      label={t("common.moveUp")}
                      icon={<ArrowUp size={14} aria-hidden="true" />}
                      onClick={() => onChange(moveLevel(levels, level.id, -1))}
                    />
                  ) : null}
                  {i < ordered.length - 1 ? (
                    <IconAction
                      label={t("common.moveDown")}
                      icon={<ArrowDown size={14} aria-hidden="true" />}
                      onClick={() => onChange(moveLevel(levels, level.id, 1))}
                    />
                  ) : null}
                  <IconAction
                    label={t("common.edit")}
                    icon={<Pencil size={14} aria-hidden="true" />}
                    onClick={() => setEditing(level)}
                  />
                  <IconAction
                    label={t("common.delete")}
                    icon={<Trash2 size={14} aria-hidden="true" />}
                    onClick={() => onChange(deleteLevel(levels, level.id))}
                  />
                </span>
              </li>
            );
          })}
        </ol>
      )}
      <div className="mt-3">
        <Button icon={<Plus size={16} aria-hidden="true" />} onClick={() => setEditing("new")}>
          {t("planner.levels.addLevel")}
        </Button>
      </div>
      <LevelDialog
        open={editing !== null}
        onClose={() => setEditing(null)}
        onConfirm={confirm}
        initial={
          editingLevel
            ? { depth: editingLevel.depth, duration: editingLevel.duration, gasId: editingLevel.gasId }
            : undefined
        }
        editMode={!!editingLevel}
        bottomGas={bottomGas}
        decoGases={decoGases}
        maxPpo2Active={settings.activePpo2}
        maxPpo2Deco={settings.decoPpo2}
        levels={levels}
        editingId={editingLevel?.id}
        isFirstLevel={editingLevel ? orderedLevels(levels)[0]?.id === editingLevel.id : levels.length === 0}
      />
    </Card>
  );
}
