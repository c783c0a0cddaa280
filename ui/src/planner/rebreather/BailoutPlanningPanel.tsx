import { Pencil, Plus, Trash2 } from "lucide-react";
import { useState, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import type { AccountServiceClient } from "../../account/client/AccountServiceClient";
import type { PressureUnit } from "../../account/session/MeasurementPreference";
import { Badge } from "../../shell/components/Badge";
import { Button } from "../../shell/components/Button";
import { Card } from "../../shell/components/Card";
import { InfoTip } from "../../shell/components/InfoTip";
import { Switch } from "../../shell/components/Switch";
import type { BailoutConfig, PlannerSettings, Tank } from "../../engine/engine";
import { formatTrimmed } from "../display";
import { PanelHeading } from "../inputs/FieldLabel";
import type { PlannerAction } from "../state/reducer";
import { TankDialog } from "../../tanks/TankDialog";
import { IconAction, TankCard } from "../tanks/TanksPanel";
import { DECO_FORM, bailoutTankFromForm, formFromTank, totalGas, type TankForm } from "../tanks/tankRules";

const FACTORS = [2, 2.5, 3] as const;

/** "Bailout Planning": open-circuit bailout cylinders and the stress factor. */
export function BailoutPlanningPanel({
  bailout,
  settings,
  pressureUnit,
  dispatch,
  client,
  token,
}: {
  bailout: BailoutConfig;
  settings: PlannerSettings;
  pressureUnit: PressureUnit;
  dispatch: Dispatch<PlannerAction>;
  client?: AccountServiceClient;
  token?: string | null;
}) {
  const { t } = useTranslation();
  const [editing, setEditing] = useState<Tank | "new" | null>(null);
  const tanks = bailout.bailoutTanks;
  const update = (changes: Partial<BailoutConfig>) => dispatch({ type: "updateBailout", changes });
  const editingTank = editing && editing !== "new" ? editing : null;

  const confirm = (form: TankForm) => {
    if (editingTank) {
      const tank = bailoutTankFromForm(form, settings.activePpo2, settings.decoPpo2, editingTank.id);
      update({ bailoutTanks: tanks.map((x) => (x.id === tank.id ? tank : x)) });
    } else {
      update({ bailoutTanks: [...tanks, bailoutTankFromForm(form, settings.activePpo2, settings.decoPpo2)] });
    }
    setEditing(null);
  };

  return (
    <Card data-testid="bailout-planning">
      <PanelHeading
        title={t("planner.bailout.title")}
        subtitle={t("planner.bailout.subtitle")}
        actions={
          <Switch
            checked={bailout.enabled}
            label={t("planner.bailout.enable")}
            onChange={(enabled) => update({ enabled })}
          />
        }
      />
      {bailout.enabled ? (
        <div className="space-y-3">
          <div className="flex flex-wrap items-center gap-2">
            <span className="text-sm font-medium text-fg">{t("planner.bailout.stressFactor")}</span>
            <InfoTip text={t("planner.bailout.stressTip")} />
            <div className="flex gap-1" role="group" aria-label={t("planner.bailout.stressFactor")}>
              {FACTORS.map((factor) => (
                <button
                  key={factor}
                  type="button"
                  aria-pressed={bailout.stressFactor === factor}
                  onClick={() => update({ stressFactor: factor })}
                  className={`h-8 rounded-md border px-3 text-sm tabular-nums focus-ring ${
                    bailout.stressFactor === factor
                      ? "border-accent bg-accent/15 text-fg"
                      : "border-line text-muted hover:text-fg"
                  }`}
                >
                  {`${formatTrimmed(factor)}x`}
                </button>
              ))}
            </div>
          </div>
          <div className="grid gap-3 md:grid-cols-2">
            {tanks.map((tank) => (
              <TankCard
                key={tank.id}
                testId="bailout-tank"
                badge={<Badge kind="danger">{t("planner.bailout.badge")}</Badge>}
                gasName={tank.gas.name}
                figures={[
                  [t("planner.tanks.volume"), `${formatTrimmed(tank.volume)}L`],
                  [t("planner.tanks.total"), `${totalGas([tank])}L`],
                  [t("planner.tanks.mod"), `${tank.gas.mod}m`],
                ]}
                actions={
                  <>
                    <IconAction
                      label={t("common.edit")}
                      icon={<Pencil size={14} aria-hidden="true" />}
                      onClick={() => setEditing(tank)}
                    />
                    <IconAction
                      label={t("common.delete")}
                      icon={<Trash2 size={14} aria-hidden="true" />}
                      onClick={() => update({ bailoutTanks: tanks.filter((x) => x.id !== tank.id) })}
                    />
                  </>
                }
              />
            ))}
          </div>
          <Button icon={<Plus size={16} aria-hidden="true" />} onClick={() => setEditing("new")}>
            {t("planner.bailout.addTank")}
          </Button>
        </div>
      ) : null}
      <TankDialog
        open={editing !== null}
        onClose={() => setEditing(null)}
        onConfirm={confirm}
        initial={editingTank ? formFromTank(editingTank, editingTank.gas.isBottomGas ? "bottom" : "deco") : DECO_FORM}
        editMode={!!editingTank}
        hypoxicAllowed
        typeChoice="add"
        maxPpo2Active={settings.activePpo2}
        maxPpo2Deco={settings.decoPpo2}
        pressureUnit={pressureUnit}
        client={client}
        token={token}
      />
    </Card>
  );
}
