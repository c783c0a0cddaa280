import { useState, type ReactNode } from "react";
import { AlertTriangle, CheckCircle2, Info } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components/Button";
import { Card } from "../../shell/components/Card";
import type { DivePlanInput, DivePlanResult } from "../../engine/types";
import { defaultPlannerSettings } from "../../engine/engine";
import { formatDepth, formatFixed, formatTrimmed, type DepthUnit } from "../display";
import type { Level } from "./format";
import { tileLevel } from "./safety";
import { DecoExplanationDialog } from "./DecoExplanationDialog";
import { InfoTip } from "../../shell/components/InfoTip";
import { decoTimeLabel, decoTimeValue } from "./decoTime";
import { VerdictBanner } from "./VerdictBanner";
import { verdictOf } from "./verdict";
import { followsPreviousDive } from "./previousDive";
import { unitSymbol } from "../../i18n";

export interface PlanSummaryPanelProps {
  input: DivePlanInput;
  result: DivePlanResult;
  depthUnit: DepthUnit;
}

function SummaryCard({
  label,
  tip,
  value,
  tone = "neutral",
  testId,
}: {
  label: string;
  tip: string;
  value: ReactNode;
  tone?: "neutral" | "deco" | "clear";
  testId: string;
}) {
  const tones = {
    neutral: "border-line bg-surface-2",
    deco: "border-orange-400 bg-orange-500/10 dark:border-orange-500/70",
    clear: "border-green-500/60 bg-green-500/10",
  };
  return (
    <div className={`rounded-lg border px-3 py-2 ${tones[tone]}`} data-testid={testId}>
      <div className="flex items-center gap-1 text-xs font-medium text-muted">
        {label}
        <InfoTip text={tip} />
      </div>
      <div className="mt-0.5 text-xl font-semibold tabular-nums text-fg">{value}</div>
    </div>
  );
}

const TILE_TONES: Record<Level, string> = {
  ok: "border-green-500/50 bg-green-500/10",
  warning: "border-amber-500 bg-amber-500/10",
  danger: "border-red-500 bg-red-500/10",
};

function SafetyTile({
  label,
  tip,
  level,
  children,
  testId,
}: {
  label: string;
  tip: string;
  level: Level;
  children: ReactNode;
  testId: string;
}) {
  const { t } = useTranslation();
  const alert = level !== "ok";
  return (
    <div
      className={`relative rounded-lg border-2 px-3 py-2 ${TILE_TONES[level]}`}
      data-testid={testId}
      data-level={level}
    >
      {alert ? (
        <span
          className={`pointer-events-none absolute -inset-0.5 animate-pulse rounded-lg border-2 ${
            level === "danger" ? "border-red-500" : "border-amber-500"
          }`}
          aria-hidden="true"
        />
      ) : null}
      <div className="flex items-center gap-1 text-xs font-medium text-muted">
        {alert ? (
          <AlertTriangle
            size={14}
            className={level === "danger" ? "text-red-600 dark:text-red-400" : "text-amber-600 dark:text-amber-400"}
            aria-label={
              level === "danger" ? t("planResults.summary.stateDanger") : t("planResults.summary.stateWarning")
            }
            role="img"
          />
        ) : null}
        {label}
        <InfoTip text={tip} />
      </div>
      <div className="mt-0.5 text-sm font-semibold tabular-nums text-fg">{children}</div>
    </div>
  );
}

/** This dive's own oxygen figure, the one carried from the previous dive and the day's total. */
function ExposureLines({ own, residual, total }: { own: string; residual: string; total: string }) {
  const { t } = useTranslation();
  return (
    <div className="space-y-0.5" data-testid="exposure-lines">
      <div>
        <span className="font-normal text-muted">{t("planResults.previousDive.thisDive")}:</span> {own}
      </div>
      <div>
        <span className="font-normal text-muted">{t("planResults.previousDive.residual")}:</span> {residual}
      </div>
      <div>
        <span className="font-normal text-muted">{t("planResults.previousDive.total")}:</span> {total}
      </div>
    </div>
  );
}

/** The summary cards, the safety tiles and the decompression status line of a valid plan. */
export function PlanSummaryPanel({ input, result, depthUnit }: PlanSummaryPanelProps) {
  const { t } = useTranslation();
  const [explaining, setExplaining] = useState(false);
  const min = unitSymbol("min");
  const closed = result.circuitType === "closed";
  const metrics = result.ccrMetrics;
  const stops = result.decoStops.length;
  const tr = (key: string, values?: Record<string, unknown>) => t(key, values ?? {});
  const previous = followsPreviousDive(input, result);
  const verdict = verdictOf(result);

  return (
    <Card title={t("planResults.summary.title")} data-testid="plan-summary">
      <VerdictBanner result={result} className="mb-3" />
      <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
        <SummaryCard
          label={t("planResults.summary.totalRuntime")}
          tip={t("planResults.summary.totalRuntimeTip")}
          value={`${formatTrimmed(result.totalRuntime)} ${min}`}
          testId="summary-runtime"
        />
        <SummaryCard
          label={t("planResults.summary.maxDepth")}
          tip={t("planResults.summary.maxDepthTip")}
          value={formatDepth(result.maxDepth, depthUnit)}
          testId="summary-max-depth"
        />
        <SummaryCard
          label={decoTimeLabel(result, tr)}
          tip={t("planResults.deco.tip")}
          value={decoTimeValue(result, tr)}
          tone={result.totalDecoTime > 0 ? "deco" : "clear"}
          testId="summary-deco"
        />
        <SummaryCard
          label={t("planResults.summary.avgDepth")}
          tip={t("planResults.summary.avgDepthTip")}
          value={formatDepth(result.avgDepth, depthUnit)}
          testId="summary-avg-depth"
        />
      </div>

      <h3 className="mb-2 mt-4 text-sm font-semibold text-fg">{t("planResults.summary.safetyMetrics")}</h3>
      <div className="grid grid-cols-[repeat(auto-fit,minmax(9.5rem,1fr))] gap-2">
        {closed ? (
          <SafetyTile
            label={t("planResults.summary.setpoint")}
            tip={t("planResults.summary.setpointTip")}
            level={tileLevel(verdict, "ppo2")}
            testId="tile-setpoint"
          >
            <div>
              {t("planResults.summary.setpointShort")}:{" "}
              {metrics
                ? `${formatTrimmed(metrics.lowSetpoint)} → ${formatTrimmed(metrics.highSetpoint)}`
                : formatFixed(result.maxBottomPpo2, 2)}
            </div>
            <div data-testid="tile-loop-ppo2">
              {t("planResults.loop.maxPpo2")}: {formatFixed(result.maxPpo2, 2)}
            </div>
            {metrics ? (
              <div>
                {t("planResults.summary.eqO2")}: {formatFixed(metrics.equivalentO2AtMaxDepth, 1)}%
              </div>
            ) : null}
          </SafetyTile>
        ) : (
          <SafetyTile
            label={t("planResults.summary.maxPpo2")}
            tip={t("planResults.summary.ppo2Tip")}
            level={tileLevel(verdict, "ppo2")}
            testId="tile-ppo2"
          >
            <div>
              {t("planResults.summary.bottom")}: {formatFixed(result.maxBottomPpo2, 2)}
            </div>
            {result.maxDecoPpo2 > 0 ? (
              <div data-testid="tile-deco-ppo2">
                {t("planResults.summary.deco")}: {formatFixed(result.maxDecoPpo2, 2)}
              </div>
            ) : null}
          </SafetyTile>
        )}
        <SafetyTile
          label={t("planResults.summary.cns")}
          tip={t("planResults.summary.cnsTip")}
          level={tileLevel(verdict, "cns")}
          testId="tile-cns"
        >
          {previous ? (
            <ExposureLines
              own={`${result.cnsOxygenPercent}%`}
              residual={`${result.residualCnsPercent}%`}
              total={`${result.totalCnsPercent}%`}
            />
          ) : (
            `${result.cnsOxygenPercent}%`
          )}
        </SafetyTile>
        <SafetyTile
          label={t("planResults.summary.otu")}
          tip={t("planResults.summary.otuTip")}
          level={tileLevel(verdict, "otu")}
          testId="tile-otu"
        >
          {previous ? (
            <ExposureLines
              own={String(result.otuUnits)}
              residual={String(result.residualOtu)}
              total={String(result.totalOtu)}
            />
          ) : (
            String(result.otuUnits)
          )}
        </SafetyTile>
        <SafetyTile
          label={t("planResults.summary.end")}
          tip={t("planResults.summary.endTip")}
          level={tileLevel(verdict, "end")}
          testId="tile-end"
        >
          {formatDepth(result.maxEnd, depthUnit)}
          <div className="text-xs font-normal text-muted" data-testid="end-assumption">
            {t("common.endOxygenNotNarcotic")}
          </div>
        </SafetyTile>
        <SafetyTile
          label={t("planResults.summary.gasDensity")}
          tip={t("planResults.summary.gasDensityTip")}
          level={tileLevel(verdict, "density")}
          testId="tile-density"
        >
          {formatFixed(result.maxGasDensity, 1)} {unitSymbol("gPerL")}
        </SafetyTile>
      </div>

      <div className="mt-4 flex flex-wrap items-center gap-3 text-sm" data-testid="deco-status">
        {result.totalDecoTime === 0 ? (
          <span className="inline-flex items-center gap-1.5 font-medium text-green-700 dark:text-green-400">
            <CheckCircle2 size={16} aria-hidden="true" />
            {t("planResults.summary.noDecoRequired")}
          </span>
        ) : (
          <>
            <span className="inline-flex items-center gap-1.5 font-medium text-orange-700 dark:text-orange-400">
              <AlertTriangle size={16} aria-hidden="true" />
              {t("planResults.summary.decoRequired")} - {stops} {t("planResults.summary.stops")}
            </span>
            <Button
              size="sm"
              variant="ghost"
              icon={<Info size={14} aria-hidden="true" />}
              onClick={() => setExplaining(true)}
            >
              {t("planResults.summary.learnMore")}
            </Button>
          </>
        )}
      </div>
      {/* Built only while open: a closed dialog would be redrawn with every new plan for nothing. */}
      {explaining ? (
        <DecoExplanationDialog
          open
          onClose={() => setExplaining(false)}
          stops={result.decoStops}
          gfLow={input.diverProfile.gfLow ?? defaultPlannerSettings().gfLow}
          gfHigh={input.diverProfile.gfHigh ?? defaultPlannerSettings().gfHigh}
          maxDepth={result.maxDepth}
          bottomTime={input.bottomTime}
          deco={result}
        />
      ) : null}
    </Card>
  );
}
