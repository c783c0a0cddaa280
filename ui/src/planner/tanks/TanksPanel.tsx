import { Pencil, Plus, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type Ref } from "react";
import { useTranslation } from "react-i18next";
import type { AccountServiceClient } from "../../account/client/AccountServiceClient";
import type { PressureUnit } from "../../account/session/MeasurementPreference";
import { Badge } from "../../shell/components/Badge";
import { Button } from "../../shell/components/Button";
import { Card } from "../../shell/components/Card";
import type { PlannerSettings, Tank } from "../../engine/engine";
import { formatTrimmed, translateGasName } from "../display";
import { PanelHeading } from "../inputs/FieldLabel";
import { TankDialog } from "../../tanks/TankDialog";
import {
  BOTTOM_FORM,
  DECO_FORM,
  bottomGroup,
  decoTankFromForm,
  decoTanks,
  formFromTank,
  replaceTank,
  totalGas,
  withBottomGroup,
  type TankForm,
} from "./tankRules";

type Editing = { kind: "bottom" } | { kind: "deco"; tank: Tank | null } | null;

export interface TanksPanelProps {
  tanks: Tank[];
  settings: PlannerSettings;
  pressureUnit: PressureUnit;
  onChange: (tanks: Tank[]) => void;
  client?: AccountServiceClient;
  token?: string | null;
}

/** A cylinder card: kind badge, gas, figures and actions. */
export function TankCard({
  badge,
  gasName,
  figures,
  actions,
  testId,
}: {
  badge: React.ReactNode;
  gasName: string;
  figures: [string, string][];
  actions: React.ReactNode;
  testId?: string;
}) {
  return (
    <div className="rounded-md border border-line bg-surface-2 p-3" data-testid={testId}>
      <div className="mb-2 flex items-center justify-between gap-2">
        <span className="flex items-center gap-2">
          {badge}
          <span className="text-sm font-semibold text-fg">{translateGasName(gasName)}</span>
        </span>
        <span className="flex gap-1">{actions}</span>
      </div>
      <dl className="grid grid-cols-3 gap-2 text-sm tabular-nums">
        {figures.map(([label, value]) => (
          <div key={label}>
            <dt className="text-xs text-muted">{label}</dt>
            <dd className="font-medium text-fg">{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

export function IconAction({
  label,
  icon,
  onClick,
  ref,
}: {
  label: string;
  icon: React.ReactNode;
  onClick: () => void;
  ref?: Ref<HTMLButtonElement>;
}) {
  return (
    <button
      ref={ref}
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className="inline-flex h-7 w-7 items-center justify-center rounded-md text-muted hover:bg-surface-3 hover:text-fg focus-ring"
    >
      {icon}
    </button>
  );
}

/** "Tanks": the open-circuit bottom group and deco cylinders. */
export function TanksPanel({ tanks, settings, pressureUnit, onChange, client, token }: TanksPanelProps) {
  const { t } = useTranslation();
  const [editing, setEditing] = useState<Editing>(null);
  const bottom = bottomGroup(tanks);
  const deco = decoTanks(tanks);
  const first = bottom[0];
  // The first bottom gas replaces the button that added it: focus goes to the new group's edit button.
  const bottomEdit = useRef<HTMLButtonElement>(null);
  const [focusBottom, setFocusBottom] = useState(false);
  useEffect(() => {
    if (!focusBottom || !first) return;
    bottomEdit.current?.focus();
    setFocusBottom(false);
  }, [focusBottom, first]);

  const confirm = (form: TankForm) => {
    if (editing?.kind === "bottom") {
      if (!first) setFocusBottom(true);
      onChange(withBottomGroup(tanks, form, settings.activePpo2));
    } else if (editing?.kind === "deco" && editing.tank)
      onChange(replaceTank(tanks, decoTankFromForm(form, settings.decoPpo2, editing.tank.id)));
    else onChange([...tanks, decoTankFromForm(form, settings.decoPpo2)]);
    setEditing(null);
  };

  const initial: Partial<TankForm> | undefined =
    editing?.kind === "bottom"
      ? first
        ? formFromTank(first, "bottom", bottom.length)
        : BOTTOM_FORM
      : editing?.kind === "deco"
        ? editing.tank
          ? formFromTank(editing.tank, "deco")
          : DECO_FORM
        : undefined;

  return (
    <Card data-testid="tanks-panel">
      <PanelHeading title={t("planner.tanks.title")} />
      <div className="grid gap-3 md:grid-cols-2">
        {first ? (
          <TankCard
            testId="bottom-group"
            badge={<Badge kind="info">{t("planner.tanks.bottom")}</Badge>}
            gasName={first.gas.name}
            figures={[
              [t("planner.tanks.tanks"), `${bottom.length} × ${formatTrimmed(first.volume)}L`],
              [t("planner.tanks.total"), `${totalGas(bottom)}L`],
              [t("planner.tanks.mod"), `${first.gas.mod}m`],
            ]}
            actions={
              <IconAction
                ref={bottomEdit}
                label={t("common.edit")}
                icon={<Pencil size={14} aria-hidden="true" />}
                onClick={() => setEditing({ kind: "bottom" })}
              />
            }
          />
        ) : null}
        {deco.map((tank) => (
          <TankCard
            key={tank.id}
            testId="deco-tank"
            badge={<Badge kind="warning">{t("planner.tanks.deco")}</Badge>}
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
                  onClick={() => setEditing({ kind: "deco", tank })}
                />
                <IconAction
                  label={t("common.delete")}
                  icon={<Trash2 size={14} aria-hidden="true" />}
                  onClick={() => onChange(tanks.filter((x) => x.id !== tank.id))}
                />
              </>
            }
          />
        ))}
      </div>
      <div className="mt-3 flex flex-wrap gap-2">
        {!first ? (
          <Button
            variant="primary"
            icon={<Plus size={16} aria-hidden="true" />}
            onClick={() => setEditing({ kind: "bottom" })}
          >
            {t("planner.tanks.addBottomGas")}
          </Button>
        ) : null}
        <Button icon={<Plus size={16} aria-hidden="true" />} onClick={() => setEditing({ kind: "deco", tank: null })}>
          {t("planner.tanks.addDecoGas")}
        </Button>
      </div>
      <TankDialog
        open={editing !== null}
        onClose={() => setEditing(null)}
        onConfirm={confirm}
        initial={initial}
        editMode={editing?.kind === "bottom" ? !!first : editing?.kind === "deco" && !!editing.tank}
        forcedBottom={editing?.kind === "bottom"}
        maxPpo2Active={settings.activePpo2}
        maxPpo2Deco={settings.decoPpo2}
        pressureUnit={pressureUnit}
        client={client}
        token={token}
      />
    </Card>
  );
}
