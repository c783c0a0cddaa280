/** Adding or editing one saved tank. */
import { useState, type ChangeEvent } from "react";
import { Minus, Plus } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { SavedTank, TankFolder } from "../../account/client/types";
import { Button, Select, TextField } from "../../shell/components";
import { ModalDialog } from "../../shell/ModalDialog";
import {
  clampedVolume,
  clampedWhole,
  NEW_TANK,
  PRESSURE_MAX,
  PRESSURE_MIN,
  RESERVE_MAX,
  RESERVE_MIN,
  tankGasName,
  tankBody,
  tankMod,
  totalGas,
  VOLUME_MAX,
  VOLUME_MIN,
  type TankDraft,
} from "./tankRules";

export interface TankEditorDialogProps {
  /** The tank to edit, or null for a new one. */
  tank: SavedTank | null;
  folders: readonly TankFolder[];
  /** Resolves to the failure's own text, or null when saved. */
  onSave: (draft: TankDraft) => Promise<string | null>;
  onClose: () => void;
}

/**
 * A numeric text that follows the clamped value: kept as typed while it reads as that very value
 * ("11." on the way to 11.5), replaced by the value otherwise ("" → 1, "150" → 100).
 */
function useClampedText(initial: number, clamp: (text: string) => number) {
  const [text, setText] = useState(String(initial));
  const onChange = (event: ChangeEvent<HTMLInputElement>, apply: (value: number) => void) => {
    if (event.target.validity.badInput) return; // the browser is still holding a partial number
    const raw = event.target.value;
    const value = clamp(raw);
    setText(Number(raw.replace(",", ".")) === value && raw.trim() !== "" ? raw : String(value));
    apply(value);
  };
  return { text, setText, onChange };
}

export function TankEditorDialog({ tank, folders, onSave, onClose }: TankEditorDialogProps) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState<TankDraft>(() => {
    if (!tank) return { ...NEW_TANK };
    // An edit starts from every stored field, the reserve pressure included.
    return tankBody({ ...tank, folder_id: tank.folder_id ?? null });
  });
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const o2 = useClampedText(draft.o2, (s) => clampedWhole(s, 1, 100));
  const he = useClampedText(draft.he, (s) => clampedWhole(s, 0, 99));
  const volume = useClampedText(draft.volume, clampedVolume);
  const pressure = useClampedText(draft.start_pressure, (s) => clampedWhole(s, PRESSURE_MIN));
  const reserve = useClampedText(draft.reserve_pressure, (s) => clampedWhole(s, RESERVE_MIN));

  const set = (fields: Partial<TankDraft>) => setDraft((d) => ({ ...d, ...fields }));
  const gas = { total: totalGas(draft.volume, draft.start_pressure, draft.tank_count) };

  const submit = async () => {
    setSaving(true);
    const problem = await onSave(draft);
    setSaving(false);
    setFailure(problem);
  };

  const typeButton = (deco: boolean, label: string) => (
    <Button
      size="sm"
      variant={draft.is_deco_gas === deco ? "primary" : "secondary"}
      aria-pressed={draft.is_deco_gas === deco}
      onClick={() => set({ is_bottom_gas: !deco, is_deco_gas: deco })}
    >
      {label}
    </Button>
  );

  return (
    <ModalDialog open onClose={onClose} title={tank ? t("dashboard.editTank") : t("dashboard.addTank")}>
      <form
        className="flex flex-col gap-4"
        data-testid="tank-editor"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        {failure ? (
          <p
            role="alert"
            className="rounded-md border border-red-500 bg-red-500/10 p-3 text-sm text-red-700 dark:text-red-300"
          >
            {failure}
          </p>
        ) : null}
        <TextField
          label={t("dashboard.tankName")}
          placeholder={t("dashboard.tankNamePlaceholder")}
          required
          value={draft.name}
          onChange={(e) => set({ name: e.target.value })}
        />
        <Select
          label={t("dashboard.folder")}
          value={draft.folder_id === null ? "" : String(draft.folder_id)}
          onChange={(e) => set({ folder_id: e.target.value === "" ? null : Number(e.target.value) })}
          options={[
            { value: "", label: t("dashboard.noFolder") },
            ...folders.map((f) => ({ value: String(f.id), label: f.name })),
          ]}
        />
        <div className="flex flex-col gap-1">
          <span className="text-sm font-medium text-fg">{t("dashboard.tankType")}</span>
          <div className="flex gap-2">
            {typeButton(false, t("divePlanner.bottomGas"))}
            {typeButton(true, t("divePlanner.decoGas"))}
          </div>
        </div>
        <fieldset className="flex flex-col gap-2">
          <legend className="mb-1 text-sm font-medium text-fg">{t("divePlanner.gasMix")}</legend>
          <div className="grid grid-cols-2 gap-3">
            <TextField
              label="O₂ %"
              inputMode="numeric"
              value={o2.text}
              onChange={(e) => o2.onChange(e, (v) => set({ o2: v }))}
            />
            <TextField
              label="He %"
              inputMode="numeric"
              value={he.text}
              onChange={(e) => he.onChange(e, (v) => set({ he: v }))}
            />
          </div>
          <p className="text-sm text-muted" data-testid="tank-gas-line">
            {tankGasName(draft.o2, draft.he, "dialog")} • MOD: {tankMod(draft.o2, draft.is_deco_gas)}m
          </p>
        </fieldset>
        <div className="flex flex-col gap-1">
          <span className="text-sm font-medium text-fg">{t("dashboard.tankCount")}</span>
          <div className="flex items-center gap-3">
            <Button
              size="sm"
              aria-label="−"
              disabled={draft.tank_count <= 1}
              onClick={() => set({ tank_count: Math.max(1, draft.tank_count - 1) })}
              icon={<Minus size={14} aria-hidden="true" />}
            />
            <span className="w-8 text-center tabular-nums text-fg" data-testid="tank-count">
              {draft.tank_count}
            </span>
            <Button
              size="sm"
              aria-label="+"
              onClick={() => set({ tank_count: draft.tank_count + 1 })}
              icon={<Plus size={14} aria-hidden="true" />}
            />
          </div>
        </div>
        <fieldset className="flex flex-col gap-2">
          <legend className="mb-1 text-sm font-medium text-fg">
            {t("divePlanner.tankSpecs")}
            {draft.tank_count > 1 ? ` (${t("dashboard.perTank")})` : ""}
          </legend>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
            <TextField
              label={`${t("divePlanner.volume")} (L)`}
              type="number"
              inputMode="decimal"
              step={0.1}
              min={VOLUME_MIN}
              max={VOLUME_MAX}
              value={volume.text}
              onChange={(e) => volume.onChange(e, (v) => set({ volume: v }))}
            />
            <TextField
              label={`${t("divePlanner.pressure")} (bar)`}
              type="number"
              inputMode="numeric"
              step={1}
              min={PRESSURE_MIN}
              max={PRESSURE_MAX}
              value={pressure.text}
              onChange={(e) => pressure.onChange(e, (v) => set({ start_pressure: v }))}
            />
            <TextField
              label={`${t("divePlanner.reserve")} (bar)`}
              type="number"
              inputMode="numeric"
              step={1}
              min={RESERVE_MIN}
              max={RESERVE_MAX}
              value={reserve.text}
              onChange={(e) => reserve.onChange(e, (v) => set({ reserve_pressure: v }))}
            />
          </div>
          <p className="text-sm text-fg" data-testid="tank-total-gas">
            {t("divePlanner.totalGasAvailable")}: {gas.total.total} L
            {draft.tank_count > 1 ? ` (${draft.tank_count} × ${gas.total.each} L)` : ""}
          </p>
        </fieldset>
        <div className="flex justify-end gap-2 border-t border-line pt-3">
          <Button onClick={onClose}>{t("common.cancel")}</Button>
          <Button type="submit" variant="primary" busy={saving} disabled={draft.name.trim() === ""}>
            {tank ? t("common.save") : t("common.add")}
          </Button>
        </div>
      </form>
    </ModalDialog>
  );
}
