import { Minus, Plus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { AccountServiceClient, SavedTank } from "../../account/client/AccountServiceClient";
import type { PressureUnit } from "../../account/session/MeasurementPreference";
import { ModalDialog } from "../../shell/ModalDialog";
import { Badge } from "../../shell/components/Badge";
import { Button } from "../../shell/components/Button";
import { NumberInput } from "../../shell/components/NumberInput";
import { Switch } from "../../shell/components/Switch";
import { gasMixName } from "../../engine/engine";
import { SavedTankPicker } from "./SavedTankPicker";
import {
  PRESSURE_BOUNDS,
  formMod,
  formTotalGas,
  initialTankForm,
  pressureShown,
  pressureStored,
  type TankForm,
  type TankType,
} from "./tankRules";

export interface TankDialogProps {
  open: boolean;
  onClose: () => void;
  onConfirm: (form: TankForm) => void;
  initial?: Partial<TankForm>;
  editMode?: boolean;
  forcedBottom?: boolean;
  hypoxicAllowed?: boolean;
  /** Offer a choice between bottom and deco type (the bailout dialog). */
  typeChoice?: boolean;
  maxPpo2Active: number;
  maxPpo2Deco: number;
  pressureUnit: PressureUnit;
  /** With a client and a token, an add dialog offers the saved tanks. */
  client?: AccountServiceClient;
  token?: string | null;
}

/** "Add Tank" / "Edit Tank": gas mix, number of tanks (bottom), cylinder size and pressures. */
export function TankDialog(props: TankDialogProps) {
  const { t } = useTranslation();
  if (!props.open) return null;
  return (
    <ModalDialog
      open
      onClose={props.onClose}
      title={t(props.editMode ? "planner.tankDialog.editTitle" : "planner.tankDialog.addTitle")}
    >
      <TankDialogBody {...props} />
    </ModalDialog>
  );
}

function TankDialogBody({
  onClose,
  onConfirm,
  initial,
  editMode,
  forcedBottom = false,
  hypoxicAllowed = false,
  typeChoice = false,
  maxPpo2Active,
  maxPpo2Deco,
  pressureUnit,
  client,
  token,
}: TankDialogProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<TankForm>(() => initialTankForm(initial, forcedBottom));
  const [trimix, setTrimix] = useState(form.he > 0);
  const set = (changes: Partial<TankForm>) => setForm((f) => ({ ...f, ...changes }));
  const bottom = form.type === "bottom";
  const o2Min = bottom || hypoxicAllowed ? 10 : 21;
  const bounds = PRESSURE_BOUNDS[pressureUnit];
  const unit = t(`planner.units.${pressureUnit}`);

  const chooseSaved = (tank: SavedTank) => {
    const type: TankType = forcedBottom ? "bottom" : "deco";
    setForm({
      type,
      o2: tank.o2,
      he: tank.he,
      volume: tank.volume,
      startPressure: tank.start_pressure,
      reservePressure: tank.reserve_pressure,
      tankCount: Math.max(1, tank.tank_count || 1),
    });
    setTrimix(tank.he > 0);
  };

  return (
    <form
      className="space-y-4"
      data-testid="tank-dialog"
      onSubmit={(e) => {
        e.preventDefault();
        onConfirm({ ...form, he: trimix ? form.he : 0 });
      }}
    >
      {!editMode && client && token ? (
        <SavedTankPicker client={client} token={token} bottom={forcedBottom} onChoose={chooseSaved} />
      ) : null}
      {editMode || forcedBottom ? (
        <Badge kind={bottom ? "info" : "warning"}>{t(bottom ? "divePlanner.bottomGas" : "divePlanner.decoGas")}</Badge>
      ) : typeChoice ? (
        <div className="flex gap-2" role="group" aria-label={t("planner.tankDialog.type")}>
          {(["bottom", "deco"] as const).map((type) => (
            <button
              key={type}
              type="button"
              aria-pressed={form.type === type}
              onClick={() => set({ type })}
              className={`h-8 rounded-md border px-3 text-sm focus-ring ${
                form.type === type ? "border-accent bg-accent/15 text-fg" : "border-line text-muted hover:text-fg"
              }`}
            >
              {t(type === "bottom" ? "divePlanner.bottomGas" : "divePlanner.decoGas")}
            </button>
          ))}
        </div>
      ) : null}

      <section className="space-y-3">
        <div className="flex items-center justify-between">
          <h3 className="text-sm font-semibold text-fg">{t("divePlanner.gasMix")}</h3>
          <Switch
            checked={trimix}
            label={t("planner.tankDialog.trimix")}
            onChange={(on) => {
              setTrimix(on);
              if (!on) set({ he: 0 });
            }}
          />
        </div>
        <div className="grid grid-cols-2 gap-3">
          <NumberInput
            label={t("planner.tankDialog.o2")}
            value={form.o2}
            min={o2Min}
            max={100}
            onChange={(o2) => set({ o2, he: Math.min(form.he, Math.max(0, 90 - o2)) })}
          />
          {trimix ? (
            <NumberInput
              label={t("planner.tankDialog.he")}
              value={form.he}
              min={0}
              max={Math.max(0, 90 - form.o2)}
              onChange={(he) => set({ he })}
            />
          ) : null}
        </div>
        <p className="text-sm text-fg tabular-nums" data-testid="tank-dialog-gas">
          <span className="font-semibold">{gasMixName(form.o2, trimix ? form.he : 0)}</span>
          <span className="text-muted"> · </span>
          {t("planner.tankDialog.mod", { mod: formMod(form, maxPpo2Active, maxPpo2Deco) })}
        </p>
      </section>

      {bottom && !hypoxicAllowed ? (
        <section className="flex items-center justify-between gap-3">
          <span className="text-sm font-medium text-fg">{t("planner.tankDialog.numberOfTanks")}</span>
          <span className="flex items-center gap-2">
            <Button
              size="sm"
              aria-label={t("planner.tankDialog.fewerTanks")}
              onClick={() => set({ tankCount: Math.max(1, form.tankCount - 1) })}
              icon={<Minus size={14} aria-hidden="true" />}
            />
            <span className="w-8 text-center text-sm font-semibold tabular-nums" data-testid="tank-count">
              {form.tankCount}
            </span>
            <Button
              size="sm"
              aria-label={t("planner.tankDialog.moreTanks")}
              onClick={() => set({ tankCount: form.tankCount + 1 })}
              icon={<Plus size={14} aria-hidden="true" />}
            />
          </span>
        </section>
      ) : null}

      <section className="space-y-3">
        <h3 className="text-sm font-semibold text-fg">
          {t("divePlanner.tankSpecs")}
          {bottom && !hypoxicAllowed && form.tankCount > 1 ? ` (${t("planner.tankDialog.perTank")})` : ""}
        </h3>
        <div className="grid grid-cols-3 gap-3">
          <NumberInput
            label={t("divePlanner.volume")}
            unit="L"
            value={form.volume}
            min={1}
            max={30}
            decimals={1}
            onChange={(volume) => set({ volume })}
          />
          <NumberInput
            label={`${t("divePlanner.pressure")} (${unit})`}
            value={pressureShown(form.startPressure, pressureUnit)}
            min={bounds.start[0]}
            max={bounds.start[1]}
            onChange={(v) => set({ startPressure: pressureStored(v, pressureUnit) })}
          />
          <NumberInput
            label={`${t("divePlanner.reserve")} (${unit})`}
            value={pressureShown(form.reservePressure, pressureUnit)}
            min={bounds.reserve[0]}
            max={bounds.reserve[1]}
            onChange={(v) => set({ reservePressure: pressureStored(v, pressureUnit) })}
          />
        </div>
        <p className="text-sm text-muted tabular-nums" data-testid="tank-dialog-total">
          {t("planner.tankDialog.totalGasAvailable")}:{" "}
          <span className="font-semibold text-fg">{formTotalGas(form)} L</span>
        </p>
      </section>

      <div className="flex justify-end gap-2">
        <Button onClick={onClose}>{t("common.cancel")}</Button>
        <Button type="submit" variant="primary">
          {t(editMode ? "common.save" : "common.add")}
        </Button>
      </div>
    </form>
  );
}
