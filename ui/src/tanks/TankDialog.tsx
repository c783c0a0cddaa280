import { Minus, Plus } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { AccountServiceClient, SavedTank } from "../account/client/AccountServiceClient";
import type { PressureUnit } from "../account/session/MeasurementPreference";
import { unitSymbol } from "../i18n";
import { translateGasName } from "../i18n/gasNames";
import { ModalDialog } from "../shell/ModalDialog";
import { Badge } from "../shell/components/Badge";
import { Button } from "../shell/components/Button";
import { NumberInput } from "../shell/components/NumberInput";
import { Switch } from "../shell/components/Switch";
import { SavedTankPicker } from "./SavedTankPicker";
import {
  PRESSURE_BOUNDS,
  TANK_BOUNDS,
  formGasName,
  formMod,
  formTotalGas,
  heMax,
  initialTankForm,
  o2Min,
  pressureShown,
  pressureStored,
  type TankForm,
  type TankType,
} from "./tankForm";

export interface TankDialogProps {
  open: boolean;
  onClose: () => void;
  /** The confirmed form (helium 0 when the trimix switch is off); the caller closes the dialog. */
  onConfirm: (form: TankForm) => void;
  initial?: Partial<TankForm>;
  editMode?: boolean;
  /** A bottom-gas dialog (the planner's bottom group): its type is fixed. */
  forcedBottom?: boolean;
  /** Oxygen down to 10 % whatever the type (bailout). */
  hypoxicAllowed?: boolean;
  /**
   * A choice between bottom and deco gas: "add" while adding (editing shows the type fixed),
   * "always" also while editing (a saved tank).
   */
  typeChoice?: "add" | "always";
  /**
   * Which tanks the number of cylinders applies to: the planner's bottom group ("bottom", the
   * default) or every saved configuration ("any").
   */
  countFor?: "bottom" | "any";
  maxPpo2Active: number;
  maxPpo2Deco: number;
  pressureUnit: PressureUnit;
  /** With a client and a token, an add dialog offers the saved tanks. */
  client?: AccountServiceClient;
  token?: string | null;
  /** Fields shown above the gas (a saved tank's name and folder). */
  fields?: ReactNode;
  /** The last failure to keep the tank, shown at the top. */
  failure?: string | null;
  /** While the tank is being kept: the confirm button spins. */
  busy?: boolean;
  /** The confirm button is disabled while this is false (a saved tank without a name). */
  canConfirm?: boolean;
}

/** "Add Tank" / "Edit Tank": gas mix, number of cylinders, cylinder size and pressures. */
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
  typeChoice,
  countFor = "bottom",
  maxPpo2Active,
  maxPpo2Deco,
  pressureUnit,
  client,
  token,
  fields,
  failure,
  busy,
  canConfirm = true,
}: TankDialogProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<TankForm>(() => initialTankForm(initial, forcedBottom));
  const [trimix, setTrimix] = useState(form.he > 0);
  const set = (changes: Partial<TankForm>) => setForm((f) => ({ ...f, ...changes }));
  const bottom = form.type === "bottom";
  const minO2 = o2Min(form.type, hypoxicAllowed);
  const bounds = PRESSURE_BOUNDS[pressureUnit];
  const unit = unitSymbol(pressureUnit);
  const counted = countFor === "any" || (bottom && !hypoxicAllowed);
  const gas = formTotalGas(form, counted);
  const typeLabelId = useId();
  const chooseType = typeChoice === "always" || (typeChoice === "add" && !editMode && !forcedBottom);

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

  const setType = (type: TankType) => setForm((f) => ({ ...f, type, o2: Math.max(f.o2, o2Min(type, hypoxicAllowed)) }));

  return (
    <form
      className="space-y-4"
      data-testid="tank-dialog"
      onSubmit={(e) => {
        e.preventDefault();
        onConfirm({ ...form, he: trimix ? form.he : 0 });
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
      {!editMode && client && token ? (
        <SavedTankPicker client={client} token={token} bottom={forcedBottom} onChoose={chooseSaved} />
      ) : null}
      {fields}
      {chooseType ? (
        <div className="flex flex-col gap-1">
          <span className="text-sm font-medium text-fg" id={typeLabelId}>
            {t("dashboard.tankType")}
          </span>
          <div className="flex gap-2" role="group" aria-labelledby={typeLabelId}>
            {(["bottom", "deco"] as const).map((type) => (
              <Button
                key={type}
                size="sm"
                variant={form.type === type ? "primary" : "secondary"}
                aria-pressed={form.type === type}
                onClick={() => setType(type)}
              >
                {t(type === "bottom" ? "divePlanner.bottomGas" : "divePlanner.decoGas")}
              </Button>
            ))}
          </div>
        </div>
      ) : editMode || forcedBottom ? (
        <Badge kind={bottom ? "info" : "warning"}>{t(bottom ? "divePlanner.bottomGas" : "divePlanner.decoGas")}</Badge>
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
            min={minO2}
            max={TANK_BOUNDS.o2Max}
            onChange={(o2) => set({ o2, he: Math.min(form.he, heMax(o2)) })}
          />
          {trimix ? (
            <NumberInput
              label={t("planner.tankDialog.he")}
              value={form.he}
              min={0}
              max={heMax(form.o2)}
              onChange={(he) => set({ he })}
            />
          ) : null}
        </div>
        <p className="text-sm text-muted tabular-nums" data-testid="tank-dialog-gas">
          <span className="font-semibold text-fg">
            {translateGasName(formGasName({ o2: form.o2, he: trimix ? form.he : 0 }))}
          </span>
          {" • "}
          {t("planner.tankDialog.mod", { mod: formMod(form, maxPpo2Active, maxPpo2Deco) })}
        </p>
      </section>

      {counted ? (
        <section className="flex items-center justify-between gap-3">
          <span className="text-sm font-medium text-fg">{t("planner.tankDialog.numberOfTanks")}</span>
          <span className="flex items-center gap-2">
            <Button
              size="sm"
              aria-label={t("planner.tankDialog.fewerTanks")}
              disabled={form.tankCount <= 1}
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
          {counted && form.tankCount > 1 ? ` (${t("planner.tankDialog.perTank")})` : ""}
        </h3>
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
          <NumberInput
            label={`${t("divePlanner.volume")} (L)`}
            value={form.volume}
            min={TANK_BOUNDS.volume[0]}
            max={TANK_BOUNDS.volume[1]}
            decimals={TANK_BOUNDS.volumeDecimals}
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
          {t("planner.tankDialog.totalGasAvailable")}: <span className="font-semibold text-fg">{gas.total} L</span>
          {counted && form.tankCount > 1 ? ` (${form.tankCount} × ${gas.each} L)` : ""}
        </p>
      </section>

      <div className="flex justify-end gap-2 border-t border-line pt-3">
        <Button onClick={onClose}>{t("common.cancel")}</Button>
        <Button type="submit" variant="primary" busy={busy} disabled={!canConfirm}>
          {t(editMode ? "common.save" : "common.add")}
        </Button>
      </div>
    </form>
  );
}
