import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { calculateContingencies } from "../../engine/engine";
import type { ContingencyResult, DivePlanInput } from "../../engine/types";
import { formatDepth, formatTrimmed, type DepthUnit } from "../display";
import { variantLabel } from "./labels";
import { verdictOf, verdictTitleKey } from "../results/verdict";

function compute(input: DivePlanInput | null): ContingencyResult | null {
  if (!input) return null;
  try {
    return calculateContingencies(input);
  } catch (error) {
    console.error("Failed to calculate contingencies:", error);
    return null;
  }
}

/**
 * The report's "Contingencies" section: the comparison table and each variant's stops, as a diver
 * copies them onto a wet-notes slate. Light colours on white, like the rest of the report.
 */
export function ContingencyReport({ input, depthUnit }: { input: DivePlanInput | null; depthUnit: DepthUnit }) {
  const { t } = useTranslation();
  const result = useMemo(() => compute(input), [input]);
  const rows = result ? [result.plan, ...result.variants] : [];
  const min = (v: number) => t("contingencies.minutes", { value: formatTrimmed(v, 1) });
  const cell = "border border-slate-300 px-2 py-1";
  return (
    <section data-report-section className="pb-5" data-testid="report-contingencies">
      <h2 className="mb-2 border-b border-slate-300 pb-1 text-base font-bold text-slate-900">
        {t("contingencies.title")}
      </h2>
      {!result ? (
        <p className="text-sm text-slate-700">{t("contingencies.failed")}</p>
      ) : (
        <>
          <table className="mb-3 w-full border-collapse text-xs text-slate-900">
            <thead>
              <tr className="bg-slate-100 text-left">
                {(["variant", "depth", "bottomTime", "runtime", "deco", "firstStop", "cns", "otu"] as const).map(
                  (key) => (
                    <th key={key} className={cell}>
                      {t(`contingencies.columns.${key}`)}
                    </th>
                  ),
                )}
              </tr>
            </thead>
            <tbody>
              {rows.map((v, i) => {
                const planned = v.result.segments.length > 0;
                const s = v.summary;
                const level = verdictOf(v.result).level;
                return (
                  <tr key={i}>
                    <td className={cell}>
                      {variantLabel(v, t)}
                      {!planned
                        ? ` (${t("contingencies.notPlannable")})`
                        : level !== "fine"
                          ? ` (${t(verdictTitleKey(level, v.result.isValid))})`
                          : ""}
                    </td>
                    <td className={cell}>{formatDepth(v.maxDepth, depthUnit)}</td>
                    <td className={cell}>{min(v.bottomTime)}</td>
                    <td className={cell}>{planned ? min(s.totalRuntime) : "-"}</td>
                    <td className={cell}>{planned ? min(s.totalDecoTime) : "-"}</td>
                    <td className={cell}>
                      {planned
                        ? s.firstStopDepth > 0
                          ? formatDepth(s.firstStopDepth, depthUnit)
                          : t("contingencies.noStops")
                        : "-"}
                    </td>
                    <td className={cell}>{planned ? `${s.cnsOxygenPercent} %` : "-"}</td>
                    <td className={cell}>{planned ? s.otuUnits : "-"}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          <ul className="space-y-1 text-xs text-slate-900">
            {rows.map((v, i) => (
              <li key={i}>
                <span className="font-semibold">{variantLabel(v, t)}:</span>{" "}
                {v.result.decoStops.length > 0
                  ? v.result.decoStops.map((st) => `${formatDepth(st.depth, depthUnit)} ${min(st.duration)}`).join(", ")
                  : t("contingencies.noStops")}
                {v.result.segments.length > 0 ? ` → ${min(v.result.totalRuntime)}` : ""}
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
