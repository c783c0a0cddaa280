import { useEffect, useState, type ChangeEvent } from "react";
import { useTranslation } from "react-i18next";
import { unitSymbol } from "../i18n";
import { accountServiceClient, type PlanListEntry } from "../account/client/AccountServiceClient";
import { useAuth } from "../account/session/AuthSession";
import { formatFixed } from "../chart/display";
import { calculateDivePlan, readPlanFile } from "../engine/engine";
import type { DivePlanInput, DivePlanResult, LoggedDiveReplay } from "../engine/types";
import { Select } from "../shell/components";
import type { DepthUnit } from "../chart/display";
import { depthText } from "./figures";
import { logMessageText } from "./messages";

export interface ComparedPlan {
  label: string;
  result: DivePlanResult;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** The plan input a saved plan keeps (plans saved before it was kept have none). */
function storedInput(doc: unknown): DivePlanInput | null {
  return isObject(doc) && isObject(doc.plan_input) ? (doc.plan_input as unknown as DivePlanInput) : null;
}

/**
 * Chooses the plan the logged dive is compared with: a saved plan of the account or a plan file,
 * planned again by the engine. Reports the plan (or null when none is chosen) to the screen.
 */
export function PlanPicker({ onPlan }: { onPlan: (plan: ComparedPlan | null) => void }) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const [plans, setPlans] = useState<PlanListEntry[]>([]);
  const [chosen, setChosen] = useState("");
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    if (!token) return;
    let current = true;
    accountServiceClient.listPlans(token).then(
      (list) => current && setPlans(list),
      (error: unknown) => console.error("Failed to list plans:", error),
    );
    return () => {
      current = false;
    };
  }, [token]);

  const plan = (input: DivePlanInput | null, label: string) => {
    if (!input) {
      setProblem(t("replay.compare.noInput"));
      onPlan(null);
      return;
    }
    const result = calculateDivePlan(input);
    if (!result.isValid) {
      setProblem(
        t("replay.compare.notPlanned", { reason: result.errors[0] ? logMessageText(result.errors[0], t) : "" }),
      );
      onPlan(null);
      return;
    }
    setProblem(null);
    onPlan({ label, result });
  };

  const chooseSaved = (event: ChangeEvent<HTMLSelectElement>) => {
    const value = event.target.value;
    setChosen(value);
    if (!value || !token) {
      setProblem(null);
      onPlan(null);
      return;
    }
    const entry = plans.find((p) => String(p.id) === value);
    accountServiceClient.fetchPlan(token, Number(value)).then(
      (doc) => plan(storedInput(doc), entry?.name ?? value),
      () => {
        setProblem(t("replay.compare.loadFailed"));
        onPlan(null);
      },
    );
  };

  const chooseFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file) return;
    setChosen("");
    let parsed: unknown = null;
    try {
      parsed = JSON.parse(await file.text());
    } catch {
      // Not JSON: the reader below refuses it as not a plan.
    }
    const read = readPlanFile(parsed);
    if (!read.input || !read.isPlanFile) {
      setProblem(t(`planFile.problems.${read.input ? "not_a_plan" : (read.problemCode ?? "not_a_plan")}`));
      onPlan(null);
      return;
    }
    plan(read.input, file.name);
  };

  return (
    <div className="flex flex-wrap items-end gap-3">
      <Select
        label={t("replay.compare.savedPlan")}
        value={chosen}
        onChange={chooseSaved}
        options={[
          { value: "", label: t("replay.compare.none") },
          ...plans.map((p) => ({ value: String(p.id), label: p.name })),
        ]}
        data-testid="replay-saved-plan"
      />
      <label className="inline-flex cursor-pointer items-center rounded-md border border-line bg-surface-2 px-3 py-2 text-sm text-fg hover:bg-surface-3 focus-within:ring-2 focus-within:ring-accent">
        {t("replay.compare.planFile")}
        <input
          type="file"
          accept=".json,.vodozor.json"
          className="sr-only"
          onChange={(e) => void chooseFile(e)}
          data-testid="replay-plan-file"
        />
      </label>
      {problem ? (
        <p role="alert" className="w-full text-sm text-red-600 dark:text-red-400" data-testid="replay-compare-problem">
          {problem}
        </p>
      ) : null}
    </div>
  );
}

interface Row {
  key: string;
  label: string;
  plan: string;
  actual: string;
  difference: string;
}

/** A signed difference as the figures show it ("+3.5", "−2", "0"). */
function signed(value: number, decimals: number, unit = ""): string {
  const text = formatFixed(Math.abs(value), decimals);
  const sign = /^[0.,]+$/.test(text) ? "" : value > 0 ? "+" : "−";
  return `${sign}${text}${unit}`;
}

/** Plan against actual: the logged dive's figures beside the plan's, with the difference where it means something. */
export function ComparisonTable({
  plan,
  replay,
  depthUnit,
}: {
  plan: ComparedPlan;
  replay: LoggedDiveReplay;
  depthUnit: DepthUnit;
}) {
  const { t } = useTranslation();
  const p = plan.result;
  const minutes = (v: number) => `${formatFixed(v, 1)} ${unitSymbol("min")}`;
  const depthDiff = (actual: number, planned: number) => {
    const text = depthText(Math.abs(actual - planned), depthUnit);
    return /^[0.,]+ /.test(text) ? text : `${actual > planned ? "+" : "−"}${text}`;
  };
  const rows: Row[] = [
    {
      key: "runtime",
      label: t("replay.figures.runtime"),
      plan: minutes(p.totalRuntime),
      actual: minutes(replay.runtime),
      difference: signed(replay.runtime - p.totalRuntime, 1, ` ${unitSymbol("min")}`),
    },
    {
      key: "maxDepth",
      label: t("replay.figures.maxDepth"),
      plan: depthText(p.maxDepth, depthUnit),
      actual: depthText(replay.maxDepth, depthUnit),
      difference: depthDiff(replay.maxDepth, p.maxDepth),
    },
    {
      key: "avgDepth",
      label: t("replay.figures.avgDepth"),
      plan: depthText(p.avgDepth, depthUnit),
      actual: depthText(replay.avgDepth, depthUnit),
      difference: depthDiff(replay.avgDepth, p.avgDepth),
    },
    {
      key: "decoTime",
      label: t("replay.figures.decoTime"),
      plan: minutes(p.totalDecoTime),
      actual: minutes(replay.decoTime),
      difference: signed(replay.decoTime - p.totalDecoTime, 1, ` ${unitSymbol("min")}`),
    },
    {
      key: "cns",
      label: t("replay.figures.cns"),
      plan: `${p.cnsOxygenPercent} %`,
      actual: `${replay.cnsOxygenPercent} %`,
      difference: signed(replay.cnsOxygenPercent - p.cnsOxygenPercent, 0, " %"),
    },
    {
      key: "otu",
      label: t("replay.figures.otu"),
      plan: String(p.otuUnits),
      actual: String(replay.otuUnits),
      difference: signed(replay.otuUnits - p.otuUnits, 0),
    },
  ];
  // Gas per gas name: what the plan books and what the log's pressures say was used.
  const litres = unitSymbol("l");
  const logged = replay.tanks.filter((tank) => tank.usedLitres !== undefined);
  for (const tank of logged) {
    const planned = p.tankConsumption.filter((u) => u.gasName === tank.gasName);
    const plannedLitres = planned.reduce((sum, u) => sum + u.gasUsed, 0);
    rows.push({
      key: `gas-${tank.tankId}`,
      label: t("replay.compare.gasUsed", { gas: tank.gasName }),
      plan: planned.length > 0 ? `${formatFixed(plannedLitres, 0)} ${litres}` : "-",
      actual: `${formatFixed(tank.usedLitres ?? 0, 0)} ${litres}`,
      difference: planned.length > 0 ? signed((tank.usedLitres ?? 0) - plannedLitres, 0, ` ${litres}`) : "-",
    });
  }
  return (
    <table className="w-full text-sm tabular-nums" data-testid="replay-comparison">
      <caption className="sr-only">{t("replay.compare.caption", { plan: plan.label })}</caption>
      <thead>
        <tr className="border-b border-line text-left text-muted">
          <th scope="col" className="py-1 pr-3 font-medium">
            {t("replay.compare.figure")}
          </th>
          <th scope="col" className="py-1 pr-3 font-medium">
            {t("replay.compare.plan")}
          </th>
          <th scope="col" className="py-1 pr-3 font-medium">
            {t("replay.compare.actual")}
          </th>
          <th scope="col" className="py-1 font-medium">
            {t("replay.compare.difference")}
          </th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.key} className="border-b border-line/60" data-testid={`replay-compare-${row.key}`}>
            <th scope="row" className="py-1 pr-3 text-left font-normal text-muted">
              {row.label}
            </th>
            <td className="py-1 pr-3">{row.plan}</td>
            <td className="py-1 pr-3">{row.actual}</td>
            <td className="py-1">{row.difference}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
