import type { Dispatch } from "react";
import { useTranslation } from "react-i18next";
import type { PressureUnit } from "../../account/session/MeasurementPreference";
import { Card } from "../../shell/components/Card";
import type { Tank } from "../../engine/engine";
import { formatTrimmed, translateGasName } from "../display";
import { FilteredInput } from "../inputs/FilteredInput";
import { PanelHeading } from "../inputs/FieldLabel";
import type { PlannerAction } from "../state/reducer";
import { pressureShown, pressureStored } from "../tanks/tankRules";
import { readDecimal, readMetabolicRate, readWhole } from "./rebreatherRules";
import { unitSymbol } from "../../i18n";

function CylinderBlock({
  title,
  tank,
  pressureUnit,
  onChange,
  testId,
}: {
  title: string;
  tank: Tank;
  pressureUnit: PressureUnit;
  onChange: (tank: Tank) => void;
  testId: string;
}) {
  const { t } = useTranslation();
  const unit = unitSymbol(pressureUnit);
  const showPressure = (bar: number) => String(pressureShown(bar, pressureUnit));
  const set = (changes: Partial<Tank>) => {
    const next = { ...tank, ...changes };
    if (changes.volume !== undefined || changes.startPressure !== undefined)
      next.gasAvailable = next.volume * next.startPressure;
    onChange(next);
  };
  const total = Math.round(tank.volume * tank.startPressure);
  const usable = Math.round(tank.volume * (tank.startPressure - tank.reservePressure));
  return (
    <section className="rounded-md border border-line bg-surface-2 p-3" data-testid={testId}>
      <header className="mb-2 flex items-baseline justify-between gap-2">
        <h3 className="text-sm font-semibold text-fg">{title}</h3>
        <span className="text-xs text-muted">{translateGasName(tank.gas.name)}</span>
      </header>
      <div className="grid grid-cols-3 gap-2">
        <FilteredInput
          label={t("planner.ccrTanks.volume")}
          unit={unitSymbol("l")}
          value={tank.volume}
          show={String}
          read={(text) => {
            const v = readDecimal(text);
            return v !== undefined && v > 0 ? v : undefined;
          }}
          onValue={(volume) => set({ volume })}
        />
        <FilteredInput
          label={t("planner.ccrTanks.start")}
          unit={unit}
          value={tank.startPressure}
          show={showPressure}
          read={(text) => {
            const v = readWhole(text);
            return v !== undefined && v > 0 ? pressureStored(v, pressureUnit) : undefined;
          }}
          onValue={(startPressure) => set({ startPressure, endPressure: startPressure })}
        />
        <FilteredInput
          label={t("planner.ccrTanks.reserve")}
          unit={unit}
          value={tank.reservePressure}
          show={showPressure}
          read={(text) => {
            const v = readWhole(text);
            return v !== undefined ? pressureStored(v, pressureUnit) : undefined;
          }}
          onValue={(reservePressure) => set({ reservePressure })}
        />
      </div>
      <p className="mt-2 text-xs text-muted tabular-nums">
        {`${total}L ${t("planner.ccrTanks.total")} / ${usable}L ${t("planner.ccrTanks.usable")}`}
      </p>
    </section>
  );
}

/** "CCR Tank Configuration": oxygen and diluent cylinders and the metabolic oxygen rate. */
export function RebreatherTanksPanel({
  o2Tank,
  diluentTank,
  metabolicRate,
  pressureUnit,
  dispatch,
}: {
  o2Tank: Tank;
  diluentTank: Tank;
  metabolicRate: number;
  pressureUnit: PressureUnit;
  dispatch: Dispatch<PlannerAction>;
}) {
  const { t } = useTranslation();
  return (
    <Card data-testid="ccr-tanks">
      <PanelHeading title={t("planner.ccrTanks.title")} subtitle={t("planner.ccrTanks.subtitle")} />
      <div className="grid gap-3 lg:grid-cols-3">
        <CylinderBlock
          title={t("planner.ccrTanks.o2Supply")}
          tank={o2Tank}
          pressureUnit={pressureUnit}
          onChange={(tank) => dispatch({ type: "setO2Tank", tank })}
          testId="o2-tank"
        />
        <CylinderBlock
          title={t("planner.ccrTanks.diluentTank")}
          tank={diluentTank}
          pressureUnit={pressureUnit}
          onChange={(tank) => dispatch({ type: "setDiluentTank", tank })}
          testId="diluent-tank"
        />
        <section className="rounded-md border border-line bg-surface-2 p-3">
          <FilteredInput
            label={t("planner.ccrTanks.metabolicRate")}
            tip={t("planner.ccrTanks.metabolicTip")}
            unit={unitSymbol("lPerMin")}
            value={metabolicRate}
            show={(v) => formatTrimmed(v)}
            read={readMetabolicRate}
            onValue={(rate) => dispatch({ type: "setMetabolicRate", rate })}
          />
        </section>
      </div>
    </Card>
  );
}
