import { memo, useMemo } from "react";
import { useTranslation } from "react-i18next";
import { Card } from "../../shell/components/Card";
import type { DivePlanInput, DivePlanResult, Tank } from "../../engine/types";
import type { DepthUnit } from "../display";
import { ProfileChart } from "../../chart/ProfileChart";
import { BailoutPanel } from "./BailoutPanel";
import { EmergencyPanel } from "./EmergencyPanel";
import { GasConsumptionPanel } from "./GasConsumptionPanel";
import { MessagesPanel } from "./MessagesPanel";
import { PlanSummaryPanel } from "./PlanSummaryPanel";
import { RebreatherConsumptionPanel } from "./RebreatherConsumptionPanel";
import { ScheduleTable } from "./ScheduleTable";
import { hasSchedule } from "./verdict";

// The planner keeps the parts of a new result that equal the previous one (useKeptUnchanged), so a
// block whose part of the result did not change is not drawn again.
const Messages = memo(MessagesPanel);
const Summary = memo(PlanSummaryPanel);
// The chart is drawn in the same frame as the figures and the table: its layers cost a few
// milliseconds, less than a frame of its own.
const Chart = memo(ProfileChart);
const Schedule = memo(ScheduleTable);
const RebreatherConsumption = memo(RebreatherConsumptionPanel);
const GasConsumption = memo(GasConsumptionPanel);
const Bailout = memo(BailoutPanel);
const Emergency = memo(EmergencyPanel);
const NO_TANKS: Tank[] = [];

export interface PlanResultsProps {
  input: DivePlanInput;
  result: DivePlanResult;
  depthUnit: DepthUnit;
  stressFactor: number;
  onStressFactorChange: (factor: number) => void;
}

/**
 * Every result block of a computed plan, in their fixed order: messages, then for a plan with a
 * schedule the summary (which opens with the engine's verdict), the profile chart, the runtime table,
 * the consumption panel and the analysis panel. A plan short of gas still shows what the dive would
 * need, marked by its verdict; a plan without a schedule shows only its messages.
 */
export function PlanResults({ input, result, depthUnit, stressFactor, onStressFactorChange }: PlanResultsProps) {
  const { t } = useTranslation();
  const closed = result.circuitType === "closed";
  // The runtime table's part of the result: a change elsewhere (the verdict, the emergency
  // analysis) leaves the table as it is.
  const { segments, totalRuntime, totalDecoTime, decoStopTime, decoSwitchTime, totalGasUsed } = result;
  const schedule = useMemo(
    () => ({ segments, totalRuntime, totalDecoTime, decoStopTime, decoSwitchTime, totalGasUsed }),
    [segments, totalRuntime, totalDecoTime, decoStopTime, decoSwitchTime, totalGasUsed],
  );
  return (
    <div className="space-y-4" data-testid="plan-results">
      <Messages errors={result.errors} warnings={result.warnings} closedCircuit={closed} />
      {hasSchedule(result) ? (
        <>
          <Summary input={input} result={result} depthUnit={depthUnit} />
          {result.profilePoints.length > 0 && result.segments.length > 0 ? (
            <Card data-testid="profile-card">
              <header className="mb-2">
                <h2 className="text-base font-semibold text-fg">{t("planChart.title")}</h2>
                <p className="text-sm text-muted">{t("planChart.subtitle")}</p>
              </header>
              <Chart
                points={result.profilePoints}
                segments={result.segments}
                gasSwitches={result.gasSwitches}
                tanks={input.tanks}
                depthUnit={depthUnit}
              />
            </Card>
          ) : null}
          <Card>
            <Schedule plan={schedule} depthUnit={depthUnit} />
          </Card>
          {closed ? (
            result.ccrMetrics ? (
              <RebreatherConsumption
                tanks={result.tankConsumption}
                metrics={result.ccrMetrics}
                totalRuntime={result.totalRuntime}
              />
            ) : null
          ) : (
            <GasConsumption tanks={result.tankConsumption} totalGasUsed={result.totalGasUsed} />
          )}
          {closed ? (
            result.bailoutResult ? (
              <Bailout
                bailout={result.bailoutResult}
                tanks={input.bailoutConfig?.bailoutTanks ?? NO_TANKS}
                maxDepth={result.maxDepth}
                depthUnit={depthUnit}
              />
            ) : null
          ) : result.emergencyAnalysis?.isEnabled ? (
            <Emergency
              analysis={result.emergencyAnalysis}
              tanks={input.tanks}
              stressFactor={stressFactor}
              onStressFactorChange={onStressFactorChange}
            />
          ) : null}
        </>
      ) : null}
    </div>
  );
}
