import { useState } from "react";
import { CheckCircle2, ChevronDown, ChevronUp, XCircle } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components/Button";
import { Card } from "../../shell/components/Card";
import type { BailoutResult, Tank } from "../../engine/types";
import { formatDepth, formatTrimmed, translateTankName, type DepthUnit, translateGasName } from "../display";
import { ProfileChart } from "../../chart/ProfileChart";
import { clampPercent } from "./format";
import type { AnalysisState } from "./emergency";
import { MessagesPanel } from "./MessagesPanel";
import { ScheduleTable } from "./ScheduleTable";
import { StateBadge } from "./StatusBadges";
import { unitSymbol } from "../../i18n";

export interface BailoutPanelProps {
  bailout: BailoutResult;
  /** The bailout tanks of the plan's bailout configuration. */
  tanks: readonly Tank[];
  /** Metres: the depth at which the loop is assumed to fail. */
  maxDepth: number;
  depthUnit: DepthUnit;
}

/** The badge of the bailout: the engine's own status (a result without one is not called adequate). */
export function bailoutState(bailout: BailoutResult): AnalysisState {
  return bailout.status ?? (bailout.isAdequate ? "adequate" : "insufficient");
}

/** Fill of a requirement's bar in percent: needed against available, full when nothing is available. */
export function requirementFill(needed: number, available: number): number {
  if (!(available > 0)) return 100;
  return Math.min(100, Math.round((needed / available) * 100));
}

/** The open-circuit ascent after a loop failure at the deepest point, and whether the bailout gas covers it. */
export function BailoutPanel({ bailout, tanks, maxDepth, depthUnit }: BailoutPanelProps) {
  const { t } = useTranslation();
  const [schedule, setSchedule] = useState(false);
  const state = bailoutState(bailout);
  const min = unitSymbol("min");
  const L = unitSymbol("l");
  const oc = bailout.ocPlanResult;
  return (
    <Card
      title={t("planResults.bailout.title")}
      actions={<StateBadge state={state} label={t(`planResults.bailout.${state}`)} />}
      data-testid="bailout-panel"
    >
      <p className="-mt-2 mb-3 text-sm text-muted">
        {t("planResults.bailout.failureAt", { depth: formatDepth(maxDepth, depthUnit) })}
      </p>
      <MessagesPanel
        errors={bailout.warnings.filter((m) => m.type === "error")}
        warnings={bailout.warnings.filter((m) => m.type !== "error")}
        closedCircuit
      />
      <dl className="mt-3 grid grid-cols-2 gap-2 text-sm tabular-nums">
        {(
          [
            [t("planResults.bailout.runtime"), bailout.totalBailoutRuntime],
            [t("planResults.bailout.deco"), bailout.totalBailoutDecoTime],
          ] as [string, number][]
        ).map(([label, value]) => (
          <div key={label} className="rounded-md border border-line bg-surface-2 px-3 py-1.5">
            <dt className="text-xs text-muted">{label}</dt>
            <dd className="text-base font-semibold text-fg">
              {formatTrimmed(value)} <span className="text-sm font-normal text-muted">{min}</span>
            </dd>
          </div>
        ))}
      </dl>
      <ul className="mt-3 space-y-2">
        {bailout.gasRequirements.map((req) => (
          <li
            key={req.tankId}
            className="rounded-lg border border-line bg-surface-2 p-3"
            data-testid="bailout-requirement"
          >
            <div className="flex flex-wrap items-center justify-between gap-2 text-sm">
              <span className="inline-flex items-center gap-1.5 font-semibold text-fg">
                {req.isAdequate ? (
                  <CheckCircle2
                    size={16}
                    className="text-green-600 dark:text-green-400"
                    aria-label={t("planResults.gas.ok")}
                    role="img"
                  />
                ) : (
                  <XCircle
                    size={16}
                    className="text-red-600 dark:text-red-400"
                    aria-label={t("planResults.gas.notAdequate")}
                    role="img"
                  />
                )}
                {translateTankName(req.tankName, t, true)}{" "}
                <span className="font-normal text-muted">({translateGasName(req.gasName)})</span>
              </span>
              <span className="tabular-nums text-fg">
                {Math.round(req.litersNeeded)}
                {L} / {Math.round(req.litersAvailable)}
                {L}
              </span>
            </div>
            <div className="mt-2 h-2.5 overflow-hidden rounded-full bg-surface-3">
              <div
                className={`h-full rounded-full ${req.isAdequate ? "bg-green-500" : "bg-red-500"}`}
                style={{ width: `${clampPercent(requirementFill(req.litersNeeded, req.litersAvailable))}%` }}
              />
            </div>
          </li>
        ))}
      </ul>
      {oc && oc.segments.length > 0 ? (
        <div className="mt-3">
          <Button
            size="sm"
            variant="ghost"
            aria-expanded={schedule}
            icon={schedule ? <ChevronUp size={14} aria-hidden="true" /> : <ChevronDown size={14} aria-hidden="true" />}
            onClick={() => setSchedule((s) => !s)}
          >
            {schedule ? t("planResults.bailout.hideSchedule") : t("planResults.bailout.showSchedule")}
          </Button>
          {schedule ? (
            <div className="mt-3 space-y-4" data-testid="bailout-schedule">
              <ProfileChart
                points={oc.profilePoints}
                segments={oc.segments}
                gasSwitches={oc.gasSwitches}
                tanks={tanks}
                depthUnit={depthUnit}
              />
              <ScheduleTable plan={oc} depthUnit={depthUnit} heading={false} />
            </div>
          ) : null}
        </div>
      ) : null}
    </Card>
  );
}
