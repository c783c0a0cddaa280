import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ChevronDown } from "lucide-react";
import type { PlanListEntry } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { Card, Spinner, Switch } from "../../shell/components";
import { parseDecimalText } from "../../shell/components/decimalText";
import { useOutsideClose } from "../../shell/useOutsideClose";
import { depthInUnit, depthUnitLabel, type DepthUnit } from "../display";
import type { PreviousDiveState } from "../state/types";
import { carriedFromEarlierDive, documentEarlierDive } from "./planDocument";
import { planClient } from "./planService";

export interface PreviousDivePanelProps {
  previousDive: PreviousDiveState;
  depthUnit: DepthUnit;
  onChange: (changes: Partial<PreviousDiveState>) => void;
}

/** The whole number a typed interval field holds; anything that is not a plain number counts as 0. */
function wholeOrZero(text: string): number {
  const n = parseDecimalText(text, { allowNegative: true });
  return n === null ? 0 : Math.trunc(n);
}

/** The interval after an edit of its hours field. */
export function intervalFromHours(text: string, current: number): number {
  return Math.max(0, wholeOrZero(text) * 60 + (current % 60));
}

/** The interval after an edit of its minutes field (at most 59 minutes). */
export function intervalFromMinutes(text: string, current: number): number {
  return Math.max(0, Math.floor(current / 60) * 60 + Math.min(59, wholeOrZero(text)));
}

/** A logged dive's end as the interface language writes a date and time; the log's text if unreadable. */
function endTimeText(endedAt: string, language: string): string {
  const date = new Date(endedAt);
  if (Number.isNaN(date.getTime())) return endedAt;
  try {
    return new Intl.DateTimeFormat(language, { dateStyle: "medium", timeStyle: "short" }).format(date);
  } catch {
    return endedAt;
  }
}

/** "Previous Dive": start this dive from the tissues an earlier saved plan left behind. */
export function PreviousDivePanel({ previousDive, depthUnit, onChange }: PreviousDivePanelProps) {
  const { t, i18n } = useTranslation();
  const { token } = useAuth();
  const [listOpen, setListOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const [plans, setPlans] = useState<PlanListEntry[]>([]);
  const [noTissueNote, setNoTissueNote] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  // A list closed while focus is in it gives focus back to its button, never to the page body.
  const closeList = useCallback(() => {
    if (ref.current?.contains(document.activeElement) && document.activeElement !== trigger.current)
      trigger.current?.focus();
    setListOpen(false);
  }, []);
  useOutsideClose(ref, listOpen, closeList);

  const setEnabled = (enabled: boolean) => {
    if (enabled) return onChange({ enabled: true });
    setNoTissueNote(false);
    setListOpen(false);
    onChange({
      enabled: false,
      planId: null,
      planName: null,
      loggedDive: null,
      tissues: null,
      cnsPercent: null,
      otu: null,
    });
  };

  const openList = () => {
    if (listOpen) return setListOpen(false);
    if (!token) return;
    setListOpen(true);
    setLoading(true);
    planClient.listPlans(token).then(
      (list) => {
        setPlans(list);
        setLoading(false);
      },
      (error: unknown) => {
        console.error("Failed to load plans:", error);
        setPlans([]);
        setLoading(false);
      },
    );
  };

  const choose = (entry: PlanListEntry) => {
    closeList();
    setNoTissueNote(false);
    onChange({ planId: entry.id, planName: entry.name, loggedDive: null, tissues: null, cnsPercent: null, otu: null });
    if (!token) return;
    planClient.fetchPlan(token, entry.id).then(
      (doc) => {
        const carried = carriedFromEarlierDive(documentEarlierDive(doc));
        setNoTissueNote(carried.tissues === null);
        onChange(carried);
      },
      (error: unknown) => {
        console.error("Failed to load previous dive plan:", error);
        onChange({ tissues: null, cnsPercent: null, otu: null });
      },
    );
  };

  const interval = previousDive.surfaceIntervalMinutes;
  const logged = previousDive.loggedDive;
  const unit = depthUnitLabel(depthUnit);
  const fieldClass =
    "h-10 w-20 rounded-md border border-line bg-surface-1 px-3 text-sm text-fg tabular-nums focus-ring";

  return (
    <Card title={t("plans.previousDive.title")}>
      <div className="flex flex-col gap-4" data-testid="previous-dive-panel">
        <Switch checked={previousDive.enabled} onChange={setEnabled} label={t("plans.previousDive.follows")} />
        {previousDive.enabled && logged ? (
          <div
            className="flex flex-col gap-0.5 rounded-md border border-line px-3 py-2"
            data-testid="previous-logged-dive"
          >
            <span className="text-sm font-medium text-fg">{t("planner.loggedDive.after", { name: logged.name })}</span>
            {logged.endedAt ? (
              <span className="text-xs text-muted">
                {t("planner.loggedDive.ended", { time: endTimeText(logged.endedAt, i18n.language) })}
              </span>
            ) : null}
          </div>
        ) : null}
        {previousDive.enabled ? (
          <div ref={ref} className="relative flex flex-col gap-1">
            <span className="text-sm font-medium">{t("plans.previousDive.select")}</span>
            <button
              ref={trigger}
              type="button"
              aria-expanded={listOpen}
              aria-haspopup="listbox"
              onClick={openList}
              className="flex h-10 items-center justify-between rounded-md border border-line bg-surface-1 px-3 text-left text-sm focus-ring"
            >
              <span className={previousDive.planName ? "text-fg" : "text-muted"}>
                {previousDive.planName ?? t("plans.previousDive.choose")}
              </span>
              <ChevronDown size={16} aria-hidden="true" />
            </button>
            {listOpen ? (
              <div
                role="listbox"
                className="absolute top-full z-30 mt-1 max-h-72 w-full overflow-y-auto rounded-lg border border-line bg-surface-1 p-1 shadow-xl"
              >
                {loading ? (
                  <div className="flex items-center gap-2 px-3 py-3 text-sm text-muted">
                    <Spinner size={16} /> {t("plans.previousDive.loading")}
                  </div>
                ) : plans.length === 0 ? (
                  <p className="px-3 py-3 text-sm text-muted">{t("plans.previousDive.empty")}</p>
                ) : (
                  plans.map((p) => {
                    const folderName = typeof p.folder_name === "string" && p.folder_name ? p.folder_name : null;
                    return (
                      <button
                        key={p.id}
                        type="button"
                        role="option"
                        aria-selected={p.id === previousDive.planId}
                        onClick={() => choose(p)}
                        className={`flex w-full flex-col items-start rounded-md px-3 py-2 text-left text-sm hover:bg-surface-3 focus-ring ${
                          p.id === previousDive.planId ? "bg-surface-3" : ""
                        }`}
                      >
                        <span className="font-medium text-fg">{p.name}</span>
                        <span className="text-xs text-muted tabular-nums">
                          {`${depthInUnit(Number(p.max_depth) || 0, depthUnit)}${unit} / ${p.bottom_time}min`}
                          {folderName ? ` • ${folderName}` : ""}
                        </span>
                      </button>
                    );
                  })
                )}
              </div>
            ) : null}
            {noTissueNote && previousDive.planId !== null && !previousDive.tissues ? (
              <p className="text-sm text-amber-600 dark:text-amber-400">{t("plans.previousDive.noTissueState")}</p>
            ) : null}
          </div>
        ) : null}
        {previousDive.enabled && (previousDive.planId !== null || logged) && previousDive.tissues ? (
          <div className="flex flex-col gap-2">
            <span className="text-sm font-medium">{t("plans.previousDive.surfaceInterval")}</span>
            <div className="flex items-center gap-2">
              <input
                type="number"
                min={0}
                max={48}
                step={1}
                aria-label={t("plans.previousDive.hours")}
                className={fieldClass}
                value={Math.floor(interval / 60)}
                onChange={(e) => onChange({ surfaceIntervalMinutes: intervalFromHours(e.target.value, interval) })}
              />
              <span className="text-sm text-muted">{t("plans.previousDive.hours")}</span>
              <input
                type="number"
                min={0}
                max={59}
                step={1}
                aria-label={t("plans.previousDive.minutes")}
                className={fieldClass}
                value={interval % 60}
                onChange={(e) => onChange({ surfaceIntervalMinutes: intervalFromMinutes(e.target.value, interval) })}
              />
              <span className="text-sm text-muted">{t("plans.previousDive.minutes")}</span>
            </div>
            <p className="text-sm text-muted">{t("plans.previousDive.residual")}</p>
          </div>
        ) : null}
      </div>
    </Card>
  );
}
