import { Undo2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Card } from "../../shell/components/Card";
import { formatDepth, formatFixed, formatTrimmed, type DepthUnit } from "../display";
import type { ReplanOrigin } from "../state/types";

/** "Ascent from minute N of <dive> at D m": what a plan continued from a logged dive is called. */
export function replanTitle(
  t: (key: string, values: Record<string, unknown>) => string,
  replan: ReplanOrigin,
  depthUnit: DepthUnit,
): string {
  const depth = formatDepth(replan.input.maxDepth, depthUnit);
  return replan.minute === null
    ? t("planner.replan.titleNoMinute", { name: replan.name, depth })
    : t("planner.replan.title", { minute: formatTrimmed(replan.minute, 2), name: replan.name, depth });
}

/**
 * The heading of a plan continued from a logged dive, with what it keeps fixed: the start depth, the
 * tissues and the oxygen figures the logged dive had reached.
 */
export function ReplanBanner({ replan, depthUnit }: { replan: ReplanOrigin; depthUnit: DepthUnit }) {
  const { t } = useTranslation();
  const { input } = replan;
  const depth = formatDepth(input.maxDepth, depthUnit);
  const title = replanTitle(t, replan, depthUnit);
  const row = (label: string, value: string, testId: string) => (
    <div className="flex flex-col">
      <dt className="text-xs text-muted">{label}</dt>
      <dd className="text-sm font-medium tabular-nums text-fg" data-testid={testId}>
        {value}
      </dd>
    </div>
  );
  return (
    <Card data-testid="replan-banner">
      <h2 className="flex items-center gap-2 text-base font-semibold text-fg" data-testid="replan-title">
        <Undo2 size={18} className="shrink-0 text-[var(--vz-accent-text)]" aria-hidden="true" />
        {title}
      </h2>
      <p className="mt-1 text-sm text-muted">{t("planner.replan.fixed")}</p>
      <dl className="mt-3 grid grid-cols-2 gap-3 sm:grid-cols-4">
        {row(t("planner.replan.startDepth"), depth, "replan-start-depth")}
        {row(t("planner.replan.tissues"), t("planner.replan.tissuesCarried"), "replan-tissues")}
        {row(
          t("planner.replan.cns"),
          t("planner.replan.percent", { value: formatFixed(input.previousDiveCnsPercent ?? 0, 0) }),
          "replan-cns",
        )}
        {row(t("planner.replan.otu"), formatFixed(input.previousDiveOtu ?? 0, 0), "replan-otu")}
      </dl>
    </Card>
  );
}
