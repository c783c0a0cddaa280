import { ChevronDown, ChevronRight, GitBranch } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { calculateContingencies } from "../../engine/engine";
import type { ContingencyResult, ContingencyVariant, DivePlanInput } from "../../engine/types";
import { Button } from "../../shell/components/Button";
import { Card } from "../../shell/components/Card";
import { ProfileChart } from "../../chart/ProfileChart";
import { formatDepth, formatTrimmed, translateTankName, type DepthUnit } from "../display";
import { MessagesPanel } from "../results/MessagesPanel";
import { ScheduleTable } from "../results/ScheduleTable";
import { VERDICT_TEXT, verdictOf, verdictTitleKey } from "../results/verdict";
import { AdequacyMark } from "../results/StatusBadges";
import { variantLabel } from "./labels";

export interface ContingenciesPanelProps {
  input: DivePlanInput;
  depthUnit: DepthUnit;
}

/** The comparison table's columns, in order, by their catalogue key (the schedule button's column follows). */
const COLUMNS = ["variant", "depth", "bottomTime", "runtime", "deco", "firstStop", "cns", "otu", "gas"] as const;

type Computed = { result: ContingencyResult } | { failed: true };

function compute(input: DivePlanInput): Computed {
  try {
    return { result: calculateContingencies(input) };
  } catch (error) {
    console.error("Failed to calculate contingencies:", error);
    return { failed: true };
  }
}

function VariantRow({
  variant,
  depthUnit,
  shown,
  onShow,
}: {
  variant: ContingencyVariant;
  depthUnit: DepthUnit;
  shown: boolean;
  onShow: () => void;
}) {
  const { t } = useTranslation();
  const s = variant.summary;
  const planned = variant.result.segments.length > 0;
  const verdict = verdictOf(variant.result);
  const minutes = (value: number) => t("contingencies.minutes", { value: formatTrimmed(value, 1) });
  const label = variantLabel(variant, t);
  return (
    <tr className="border-t border-line align-top" data-testid="contingency-row" data-kind={variant.kind}>
      <th scope="row" className="py-2 pr-3 text-left font-medium text-fg">
        {label}
        {!planned ? (
          <span className="ml-2 text-xs font-semibold text-red-600 dark:text-red-400">
            {t("contingencies.notPlannable")}
          </span>
        ) : verdict.level !== "fine" ? (
          <span
            className={`ml-2 text-xs font-semibold ${VERDICT_TEXT[verdict.level]}`}
            data-testid="contingency-verdict"
            data-level={verdict.level}
          >
            {t(verdictTitleKey(verdict.level, variant.result.isValid))}
          </span>
        ) : null}
      </th>
      <td className="py-2 pr-3 tabular-nums">{formatDepth(variant.maxDepth, depthUnit)}</td>
      <td className="py-2 pr-3 tabular-nums">{minutes(variant.bottomTime)}</td>
      {planned ? (
        <>
          <td className="py-2 pr-3 tabular-nums" data-testid="contingency-runtime">
            {minutes(s.totalRuntime)}
          </td>
          <td className="py-2 pr-3 tabular-nums">{minutes(s.totalDecoTime)}</td>
          <td className="py-2 pr-3 tabular-nums">
            {s.firstStopDepth > 0 ? formatDepth(s.firstStopDepth, depthUnit) : t("contingencies.noStops")}
          </td>
          <td className="py-2 pr-3 tabular-nums">{s.cnsOxygenPercent} %</td>
          <td className="py-2 pr-3 tabular-nums">{s.otuUnits}</td>
          <td className="py-2 pr-3">
            <ul className="space-y-1">
              {s.gas.map((gas) => (
                <li key={gas.tankId} className="flex flex-wrap items-center gap-1.5 text-xs">
                  <AdequacyMark adequate={gas.isAdequate} />
                  <span className="text-fg">{translateTankName(gas.tankName, t)}</span>
                  <span className="tabular-nums text-muted">
                    {t("contingencies.gasFigure", { used: gas.gasUsed, available: gas.gasAvailable })}
                  </span>
                </li>
              ))}
              {s.bailoutRuntime !== undefined ? (
                <li className="flex flex-wrap items-center gap-1.5 text-xs">
                  <AdequacyMark adequate={s.bailoutIsAdequate ?? false} />
                  <span className="text-fg">{t("contingencies.bailout", { value: s.bailoutRuntime })}</span>
                </li>
              ) : null}
            </ul>
          </td>
        </>
      ) : (
        <td colSpan={6} className="py-2 pr-3 text-xs text-muted">
          {t("contingencies.seeMessages")}
        </td>
      )}
      <td className="py-2 text-right">
        <Button size="sm" variant={shown ? "primary" : "secondary"} aria-pressed={shown} onClick={onShow}>
          {t(shown ? "contingencies.hideVariant" : "contingencies.showVariant")}
        </Button>
      </td>
    </tr>
  );
}

function VariantDetail({
  variant,
  plan,
  depthUnit,
}: {
  variant: ContingencyVariant;
  /** The planned dive, drawn dashed over a variant's chart for comparison. */
  plan: ContingencyVariant;
  depthUnit: DepthUnit;
}) {
  const { t } = useTranslation();
  const { result, input } = variant;
  const closed = result.circuitType === "closed";
  return (
    <div className="mt-4 space-y-3 border-t border-line pt-4" data-testid="contingency-detail">
      <h3 className="text-sm font-semibold text-fg">
        {t("contingencies.detailTitle", { name: variantLabel(variant, t) })}
      </h3>
      <MessagesPanel errors={result.errors} warnings={result.warnings} closedCircuit={closed} />
      {result.profilePoints.length > 0 && result.segments.length > 0 ? (
        <ProfileChart
          points={result.profilePoints}
          segments={result.segments}
          gasSwitches={result.gasSwitches}
          tanks={input.tanks}
          depthUnit={depthUnit}
          overlay={
            variant !== plan && plan.result.profilePoints.length > 0
              ? { points: plan.result.profilePoints, label: t("contingencies.overlayPlan") }
              : undefined
          }
        />
      ) : null}
      {result.segments.length > 0 ? <ScheduleTable plan={result} depthUnit={depthUnit} heading={false} /> : null}
    </div>
  );
}

/**
 * The plan beside its contingency variants (deeper, longer, both, each decompression gas lost, half
 * the bottom time), each planned in full by the engine. Collapsed at first; the variants are only
 * computed while the panel is open.
 */
export function ContingenciesPanel({ input, depthUnit }: ContingenciesPanelProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [shown, setShown] = useState<{ input: DivePlanInput; index: number } | null>(null);
  const computed = useMemo(() => (open ? compute(input) : null), [open, input]);
  const rows = computed && "result" in computed ? [computed.result.plan, ...computed.result.variants] : [];
  const shownIndex = shown && shown.input === input ? shown.index : null;
  const shownVariant = shownIndex !== null ? rows[shownIndex] : undefined;

  return (
    <Card data-testid="contingencies-panel">
      <button
        type="button"
        className="flex w-full items-center gap-2 text-left focus-ring"
        aria-expanded={open}
        aria-controls="contingencies-body"
        onClick={() => setOpen((o) => !o)}
        data-testid="contingencies-toggle"
      >
        {open ? <ChevronDown size={18} aria-hidden="true" /> : <ChevronRight size={18} aria-hidden="true" />}
        <GitBranch size={16} className="text-[var(--vz-accent-text)]" aria-hidden="true" />
        <span className="text-base font-semibold text-fg">{t("contingencies.title")}</span>
      </button>
      {open ? (
        <div id="contingencies-body" className="mt-3">
          <p className="mb-3 text-sm text-muted">{t("contingencies.subtitle")}</p>
          {computed && "failed" in computed ? (
            <p className="text-sm text-red-600 dark:text-red-400" role="alert">
              {t("contingencies.failed")}
            </p>
          ) : (
            <div className="overflow-x-auto">
              <table className="w-full min-w-[720px] text-sm" data-testid="contingencies-table">
                <thead>
                  <tr className="text-left text-xs uppercase tracking-wide text-muted">
                    {COLUMNS.map((column) => (
                      <th key={column} scope="col" className="pb-2 pr-3 font-medium">
                        {t(`contingencies.columns.${column}`)}
                      </th>
                    ))}
                    <th scope="col" className="pb-2 font-medium">
                      <span className="sr-only">{t("contingencies.columns.schedule")}</span>
                    </th>
                  </tr>
                </thead>
                <tbody>
                  {rows.map((variant, index) => (
                    <VariantRow
                      key={`${variant.kind}-${variant.lostTankId ?? index}`}
                      variant={variant}
                      depthUnit={depthUnit}
                      shown={shownIndex === index}
                      onShow={() => setShown(shownIndex === index ? null : { input, index })}
                    />
                  ))}
                </tbody>
              </table>
            </div>
          )}
          {shownVariant ? <VariantDetail variant={shownVariant} plan={rows[0]} depthUnit={depthUnit} /> : null}
        </div>
      ) : null}
    </Card>
  );
}
