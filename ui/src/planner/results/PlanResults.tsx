import { useTranslation } from "react-i18next";
import { Card } from "../../shell/components/Card";
import type { DivePlanInput, DivePlanResult } from "../../engine/types";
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
  return (
    <div className="space-y-4" data-testid="plan-results">
      <MessagesPanel errors={result.errors} warnings={result.warnings} closedCircuit={closed} />
      {hasSchedule(result) ? (
        <>
          <PlanSummaryPanel input={input} result={result} depthUnit={depthUnit} />
          {result.profilePoints.length > 0 && result.segments.length > 0 ? (
            <Card data-testid="profile-card">
              <header className="mb-2">
                <h2 className="text-base font-semibold text-fg">{t("planChart.title")}</h2>
                <p className="text-sm text-muted">{t("planChart.subtitle")}</p>
              </header>
              <ProfileChart
                points={result.profilePoints}
                segments={result.segments}
                gasSwitches={result.gasSwitches}
                tanks={input.tanks}
                depthUnit={depthUnit}
              />
            </Card>
          ) : null}
          <Card>
            <ScheduleTable plan={result} depthUnit={depthUnit} />
          </Card>
          {closed ? (
            result.ccrMetrics ? (
              <RebreatherConsumptionPanel
                tanks={result.tankConsumption}
                metrics={result.ccrMetrics}
                totalRuntime={result.totalRuntime}
              />
            ) : null
          ) : (
            <GasConsumptionPanel tanks={result.tankConsumption} totalGasUsed={result.totalGasUsed} />
          )}
          {closed ? (
            result.bailoutResult ? (
              <BailoutPanel
                bailout={result.bailoutResult}
                tanks={input.bailoutConfig?.bailoutTanks ?? []}
                maxDepth={result.maxDepth}
                depthUnit={depthUnit}
              />
            ) : null
          ) : result.emergencyAnalysis?.isEnabled ? (
            <EmergencyPanel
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
