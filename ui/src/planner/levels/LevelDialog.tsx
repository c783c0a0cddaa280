import { AlertTriangle } from "lucide-react";
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { ModalDialog } from "../../shell/ModalDialog";
import { Button } from "../../shell/components/Button";
import { NumberInput } from "../../shell/components/NumberInput";
import type { DiveLevel, GasMix } from "../../engine/engine";
import { gasMod, initialLevelForm, keptLevelGas, offeredLevelGases, type LevelForm } from "./levelRules";
import { translateGasName } from "../display";

export interface LevelDialogProps {
  open: boolean;
  onClose: () => void;
  onConfirm: (form: LevelForm) => void;
  initial?: Partial<LevelForm>;
  editMode?: boolean;
  bottomGas: GasMix | null;
  decoGases: GasMix[];
  maxPpo2Active: number;
  maxPpo2Deco: number;
  levels: DiveLevel[];
  editingId?: string;
  isFirstLevel: boolean;
}

/** "Add Level" / "Edit Level": depth, duration and, below the first level, an optional deco gas. */
export function LevelDialog(props: LevelDialogProps) {
  const { t } = useTranslation();
  if (!props.open) return null;
  return (
    <ModalDialog
      open
      onClose={props.onClose}
      title={t(props.editMode ? "planner.levelDialog.editTitle" : "planner.levelDialog.addTitle")}
    >
      <LevelDialogBody {...props} />
    </ModalDialog>
  );
}

function LevelDialogBody({
  onClose,
  onConfirm,
  initial,
  editMode,
  bottomGas,
  decoGases,
  maxPpo2Active,
  maxPpo2Deco,
  levels,
  editingId,
  isFirstLevel,
}: LevelDialogProps) {
  const { t } = useTranslation();
  const selectId = useId();
  const [form, setForm] = useState<LevelForm>(() => initialLevelForm(initial, levels, editingId));
  const offered = isFirstLevel ? [] : offeredLevelGases(decoGases, form.depth, maxPpo2Deco);
  const gasId = keptLevelGas(form.gasId, offered);
  const chosen = decoGases.find((g) => g.id === gasId);
  const bottomMod = bottomGas ? gasMod(bottomGas, maxPpo2Active) : null;
  const exceeds = bottomGas && bottomMod !== null && form.depth > bottomMod;

  return (
    <form
      className="space-y-4"
      data-testid="level-dialog"
      onSubmit={(e) => {
        e.preventDefault();
        onConfirm({ depth: form.depth, duration: form.duration, gasId: isFirstLevel ? undefined : gasId });
      }}
    >
      <div className="grid grid-cols-2 gap-3">
        <div>
          <NumberInput
            label={t("planner.levelDialog.depth")}
            value={form.depth}
            min={1}
            max={150}
            onChange={(depth) => setForm((f) => ({ ...f, depth }))}
          />
          {bottomGas && bottomMod !== null ? (
            <p className={`mt-1 text-xs tabular-nums ${exceeds ? "text-amber-700 dark:text-amber-300" : "text-muted"}`}>
              {exceeds
                ? t("planner.levelDialog.exceedsMod", { mod: bottomMod, gasName: translateGasName(bottomGas.name) })
                : t("planner.levelDialog.modLine", { gasName: translateGasName(bottomGas.name), mod: bottomMod })}
            </p>
          ) : null}
        </div>
        <NumberInput
          label={t("planner.levelDialog.duration")}
          value={form.duration}
          min={1}
          max={999}
          onChange={(duration) => setForm((f) => ({ ...f, duration }))}
        />
      </div>
      {exceeds && bottomGas ? (
        <div
          role="alert"
          className="flex items-start gap-2 rounded-md border border-amber-500/50 bg-amber-500/10 p-3 text-sm text-amber-800 dark:text-amber-200"
        >
          <AlertTriangle size={16} className="mt-0.5 shrink-0" aria-hidden="true" />
          {t("planner.levelDialog.exceedsMod", { mod: bottomMod, gasName: translateGasName(bottomGas.name) })}
        </div>
      ) : null}
      {offered.length > 0 ? (
        <div className="flex flex-col gap-1">
          <label htmlFor={selectId} className="text-sm font-medium text-fg">
            {t("planner.levelDialog.gasForLevel")}
          </label>
          <select
            id={selectId}
            value={gasId ?? ""}
            onChange={(e) => setForm((f) => ({ ...f, gasId: e.currentTarget.value || undefined }))}
            className="h-9 rounded-md border border-line bg-surface-1 px-3 text-sm text-fg focus-ring"
          >
            <option value="">{bottomGas?.name ?? t("planner.levelDialog.bottomGas")}</option>
            {offered.map((g) => (
              <option key={g.id} value={g.id}>
                {t("planner.levelDialog.gasOption", { name: g.name, mod: gasMod(g, maxPpo2Deco) })}
              </option>
            ))}
          </select>
          <p className="text-xs text-muted">{t("planner.levelDialog.gasHint")}</p>
        </div>
      ) : null}
      <p className="rounded-md bg-surface-2 px-3 py-2 text-sm text-fg tabular-nums" data-testid="level-summary">
        <span className="text-muted">{t("planner.levelDialog.summary")}</span>{" "}
        {t("planner.levels.row", { depth: form.depth, duration: form.duration })}
        {chosen ? ` (${chosen.name})` : ""}
      </p>
      <div className="flex justify-end gap-2">
        <Button onClick={onClose}>{t("common.cancel")}</Button>
        <Button type="submit" variant="primary">
          {t(editMode ? "common.save" : "common.add")}
        </Button>
      </div>
    </form>
  );
}
