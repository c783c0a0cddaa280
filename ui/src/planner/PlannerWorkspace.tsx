import { Info, ShieldAlert } from "lucide-react";
import { memo, useCallback, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { AccountServiceClient } from "../account/client/AccountServiceClient";
import { Card } from "../shell/components/Card";
import { Switch } from "../shell/components/Switch";
import { MainInputs } from "./inputs/MainInputs";
import { DepthLevelsPanel } from "./levels/DepthLevelsPanel";
import { PlanContingencies } from "./contingencies/PlanContingencies";
import { BailoutPlanningPanel } from "./rebreather/BailoutPlanningPanel";
import { RebreatherInputs } from "./rebreather/RebreatherInputs";
import { RebreatherTanksPanel } from "./rebreather/RebreatherTanksPanel";
import { PlanKeyFigures, PlanResults, useKeptUnchanged } from "./results";
import { ResultsBoundary } from "./ResultsBoundary";
import { PlanFileActions } from "./planFile/PlanFileActions";
import { PlanSettingsPanel } from "./settings/PlanSettingsPanel";
import type { PlannerController } from "./state/usePlanner";
import { isComputable } from "./state/request";
import type { CircuitType, PlannerState } from "./state/types";
import { TanksPanel } from "./tanks/TanksPanel";
import { PlannerHeader, type PlannerHeaderActions } from "./PlannerHeader";

// Each block is drawn again only when what it shows changes: a new result redraws the result
// blocks, not the inputs, and the parts of a result equal to the previous one keep their objects.
const Results = memo(PlanResults);
const KeyFigures = memo(PlanKeyFigures);
const Contingencies = memo(PlanContingencies);

/** Same props, the planner state compared by its inputs (these blocks never show the result). */
function sameInputs<P extends { state: PlannerState }>(a: P, b: P): boolean {
  const keys = Object.keys(a) as (keyof P)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) =>
    key === "state"
      ? (Object.keys(a.state) as (keyof PlannerState)[]).every((k) => k === "computed" || a.state[k] === b.state[k])
      : a[key] === b[key],
  );
}
const Inputs = memo(MainInputs, sameInputs);
const Rebreather = memo(RebreatherInputs, sameInputs);
const RebreatherTanks = memo(RebreatherTanksPanel);
const BailoutPlanning = memo(BailoutPlanningPanel);
const Levels = memo(DepthLevelsPanel);
const Settings = memo(PlanSettingsPanel);
const Tanks = memo(TanksPanel);

/** What the save, load, report and share features put into the screen. */
export interface PlannerSlots {
  headerActions: PlannerHeaderActions;
  /** Drawn under the Load Plan button (its menu). */
  loadPlanMenu?: ReactNode;
  /** The previous-dive link, between the rebreather blocks and the depth levels. */
  previousDive?: ReactNode;
  /** Notices about a loaded plan, above the inputs. */
  notices?: ReactNode;
  /** Dialogs the actions open. */
  dialogs?: ReactNode;
}

const CircuitSwitch = memo(function CircuitSwitch({
  value,
  onChange,
}: {
  value: CircuitType;
  onChange: (c: CircuitType) => void;
}) {
  const { t } = useTranslation();
  const option = (circuit: CircuitType, key: string) => (
    <button
      type="button"
      role="radio"
      aria-checked={value === circuit}
      onClick={() => onChange(circuit)}
      className={`h-9 flex-1 rounded-md px-4 text-sm font-medium transition-colors duration-150 focus-ring ${
        value === circuit ? "bg-accent text-slate-950" : "text-muted hover:text-fg"
      }`}
    >
      {t(key)}
    </button>
  );
  return (
    <div
      role="radiogroup"
      aria-label={t("planner.circuit.label")}
      className="flex w-full max-w-md gap-1 rounded-lg border border-line bg-surface-1 p-1"
      data-testid="circuit-switch"
    >
      {option("open", "planner.circuit.open")}
      {option("closed", "planner.circuit.closed")}
    </div>
  );
});

/** What is missing before a plan can be computed, in one line. */
function MissingInput({ state, invalid = false }: { state: PlannerState; invalid?: boolean }) {
  const { t } = useTranslation();
  const noGas = state.circuitType === "open" && !state.tanks.some((tank) => tank.gas.isBottomGas);
  const key = invalid
    ? "planner.empty.invalidInput"
    : state.multiLevel
      ? state.levels.length === 0
        ? "planner.empty.needLevel"
        : "planner.empty.needGas"
      : noGas && state.depthText && state.bottomTimeText
        ? "planner.empty.needGas"
        : noGas
          ? "planner.empty.needAll"
          : "planner.empty.needDepth";
  return (
    <Card className="flex items-center gap-3" data-testid="plan-missing">
      <Info size={18} className="shrink-0 text-[var(--vz-accent-text)]" aria-hidden="true" />
      <p className="text-sm text-muted">{t(key)}</p>
    </Card>
  );
}

/** The planner screen, laid out top to bottom, around a planner controller and the feature slots. */
export function PlannerWorkspace({
  planner,
  slots,
  client,
}: {
  planner: PlannerController;
  slots: PlannerSlots;
  client?: AccountServiceClient;
}) {
  const { t } = useTranslation();
  const { state, dispatch, derived, pressureUnit, canSave, token } = planner;
  const closed = state.circuitType === "closed";
  const computed = useKeptUnchanged(state.computed);
  const onStressFactorChange = useCallback(
    (factor: number) => dispatch({ type: "updateSettings", changes: { emergencyStressFactor: factor } }),
    [dispatch],
  );
  const onCircuitChange = useCallback(
    (circuitType: CircuitType) => dispatch({ type: "setCircuitType", circuitType }),
    [dispatch],
  );
  const onLevelsChange = useCallback(
    (levels: PlannerState["levels"]) => dispatch({ type: "setLevels", levels }),
    [dispatch],
  );
  const onTanksChange = useCallback(
    (tanks: PlannerState["tanks"]) => dispatch({ type: "setTanks", tanks }),
    [dispatch],
  );

  return (
    <div className="mx-auto max-w-6xl space-y-4 pb-4" data-testid="dive-planner">
      {computed ? (
        <div className="sticky top-0 z-10 -mx-6 bg-bg/95 px-6 py-1 backdrop-blur" data-testid="key-figures-strip">
          <ResultsBoundary resetKey={computed} fallback={null}>
            <KeyFigures result={computed.result} depthUnit={state.depthUnit} />
          </ResultsBoundary>
        </div>
      ) : null}
      {/* An ascent continued from a logged dive keeps its circuit, depth and time: its banner shows them. */}
      {state.replan ? null : <CircuitSwitch value={state.circuitType} onChange={onCircuitChange} />}
      <PlannerHeader
        canSave={canSave}
        actions={slots.headerActions}
        loadPlanMenu={slots.loadPlanMenu}
        openPlan={
          state.loadedPlan.id !== null
            ? { name: state.loadedPlan.name ?? "", unsavedChanges: planner.unsavedChanges }
            : null
        }
      />
      <PlanFileActions state={state} dispatch={dispatch} />
      {slots.notices}
      <Card hidden={state.replan !== null}>
        <div className="mb-4">
          <Switch
            checked={state.multiLevel}
            label={t("planner.multiLevel")}
            onChange={() =>
              dispatch({
                type: "toggleMultiLevel",
                maxDepth: derived.maxDepth,
                bottomTime: derived.bottomTime,
                levelId: `level-${Date.now()}`,
              })
            }
          />
        </div>
        <Inputs state={state} dispatch={dispatch} />
      </Card>
      {closed ? (
        <>
          <Rebreather state={state} dispatch={dispatch} maxDepth={derived.maxDepth} />
          <RebreatherTanks
            o2Tank={state.o2Tank}
            diluentTank={state.diluentTank}
            metabolicRate={state.metabolicRate}
            pressureUnit={pressureUnit}
            dispatch={dispatch}
          />
          <BailoutPlanning
            bailout={state.bailout}
            settings={state.settings}
            pressureUnit={pressureUnit}
            dispatch={dispatch}
            client={client}
            token={token}
          />
        </>
      ) : null}
      {slots.previousDive}
      {state.multiLevel ? (
        <Levels levels={state.levels} tanks={state.tanks} settings={state.settings} onChange={onLevelsChange} />
      ) : null}
      <Settings settings={state.settings} circuitType={state.circuitType} dispatch={dispatch} />
      {!closed ? (
        <Tanks
          tanks={state.tanks}
          settings={state.settings}
          pressureUnit={pressureUnit}
          onChange={onTanksChange}
          client={client}
          token={token}
        />
      ) : null}
      <section aria-live="polite" data-testid="plan-output">
        {computed ? (
          <ResultsBoundary
            resetKey={computed}
            fallback={
              <Card>
                <p className="text-sm text-red-600 dark:text-red-400">{t("planner.empty.failed")}</p>
              </Card>
            }
          >
            <Results
              input={computed.input}
              result={computed.result}
              depthUnit={state.depthUnit}
              stressFactor={state.settings.emergencyStressFactor}
              onStressFactorChange={onStressFactorChange}
            />
            <Contingencies input={computed.input} result={computed.result} depthUnit={state.depthUnit} />
          </ResultsBoundary>
        ) : planner.inputInvalid || !isComputable(state) ? (
          <MissingInput state={state} invalid={planner.inputInvalid} />
        ) : null}
      </section>
      <div className="grid gap-4 md:grid-cols-2">
        <Card>
          <h2 className="mb-1 flex items-center gap-2 text-sm font-semibold text-fg">
            <ShieldAlert size={16} className="text-amber-600 dark:text-amber-400" aria-hidden="true" />
            {t("planner.notices.safetyTitle")}
          </h2>
          <p className="text-sm text-muted">{t("planner.notices.safetyText")}</p>
        </Card>
        <Card>
          <h2 className="mb-1 flex items-center gap-2 text-sm font-semibold text-fg">
            <Info size={16} className="text-[var(--vz-accent-text)]" aria-hidden="true" />
            {t("planner.notices.aboutTitle")}
          </h2>
          <p className="text-sm text-muted">{t("planner.notices.aboutText")}</p>
        </Card>
      </div>
      {slots.dialogs}
    </div>
  );
}
