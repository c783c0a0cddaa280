import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ChevronDown, ChevronRight } from "lucide-react";
import type { PlanFolder, PlanListEntry } from "../../account/client/AccountServiceClient";
import { useAuth } from "../../account/session/AuthSession";
import { Badge, Spinner } from "../../shell/components";
import { useOutsideClose } from "../../shell/useOutsideClose";
import { planClient } from "./planService";

export interface LoadPlanMenuProps {
  open: boolean;
  onClose: () => void;
  /** A row was chosen: load that plan (its folder as the list knows it). */
  onChoose: (entry: PlanListEntry) => void;
}

interface Group {
  folder: PlanFolder;
  plans: PlanListEntry[];
}

/** Folders holding at least one listed plan (in the service's order), then the plans without one. */
export function groupPlans(plans: readonly PlanListEntry[], folders: readonly PlanFolder[]) {
  const groups: Group[] = folders
    .map((folder) => ({ folder, plans: plans.filter((p) => p.folder_id === folder.id) }))
    .filter((g) => g.plans.length > 0);
  const grouped = new Set(groups.flatMap((g) => g.plans));
  return { groups, loose: plans.filter((p) => !grouped.has(p)) };
}

/**
 * The "Saved Plans" drop-down under the Load Plan button; opening reads the plans and folders. A
 * press outside the button and the menu closes it.
 */
export function LoadPlanMenu({ open, onClose, onChoose }: LoadPlanMenuProps) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const [loading, setLoading] = useState(false);
  const [plans, setPlans] = useState<PlanListEntry[]>([]);
  const [folders, setFolders] = useState<PlanFolder[]>([]);
  const [expanded, setExpanded] = useState<Set<number>>(new Set());
  const ref = useRef<HTMLDivElement>(null);
  const anchor = useRef<HTMLElement | null>(null);
  useEffect(() => {
    anchor.current = ref.current?.parentElement ?? ref.current;
  });
  // Closed while focus is in the menu (a choice, Escape), focus goes back to the Load Plan button.
  const close = useCallback(() => {
    if (ref.current?.contains(document.activeElement)) anchor.current?.querySelector<HTMLElement>("button")?.focus();
    onClose();
  }, [onClose]);
  useOutsideClose(anchor, open, close);

  useEffect(() => {
    if (!open || !token) return;
    let live = true;
    setLoading(true);
    Promise.all([
      planClient.listPlans(token).catch((error: unknown) => {
        console.error("Failed to load plans:", error);
        return [] as PlanListEntry[];
      }),
      planClient.listPlanFolders(token).catch((error: unknown) => {
        console.error("Failed to load plan folders:", error);
        return [] as PlanFolder[];
      }),
    ]).then(([p, f]) => {
      if (!live) return;
      setPlans(p);
      setFolders(f);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [open, token]);

  const { groups, loose } = groupPlans(plans, folders);
  const row = (p: PlanListEntry) => (
    <li key={p.id} role="none">
      <button
        type="button"
        role="menuitem"
        className="flex w-full flex-col items-start gap-0.5 rounded-md px-3 py-2 text-left hover:bg-surface-3 focus-ring"
        onClick={() => {
          close();
          onChoose(p);
        }}
      >
        <span className="flex items-center gap-2 text-sm font-medium text-fg">
          {p.name}
          {p.circuit_type === "closed" ? <Badge kind="info">{t("plans.load.ccr")}</Badge> : null}
        </span>
        <span className="text-xs text-muted tabular-nums">
          {t("plans.load.rowSummary", {
            depth: Math.round(Number(p.max_depth) || 0),
            bottomTime: Math.round(Number(p.bottom_time) || 0),
            runtime: Math.round(Number(p.total_runtime) || 0),
          })}
        </span>
      </button>
    </li>
  );

  return (
    <div ref={ref}>
      {open ? (
        <div
          role="menu"
          data-testid="load-plan-menu"
          aria-label={t("plans.load.title")}
          className="absolute left-0 z-30 mt-2 max-h-96 w-80 overflow-y-auto rounded-lg border border-line bg-surface-1 p-2 shadow-xl"
        >
          <p aria-hidden="true" className="px-3 py-1 text-xs font-semibold uppercase tracking-wide text-muted">
            {t("plans.load.title")}
          </p>
          {loading ? (
            <div className="flex justify-center py-4">
              <Spinner />
            </div>
          ) : plans.length === 0 ? (
            <p className="px-3 py-3 text-sm text-muted">{t("plans.load.empty")}</p>
          ) : (
            <ul role="none" className="flex flex-col">
              {groups.map(({ folder, plans: inFolder }) => {
                const isOpen = expanded.has(folder.id);
                return (
                  <li key={`folder-${folder.id}`} role="none">
                    <button
                      type="button"
                      role="menuitem"
                      aria-expanded={isOpen}
                      className="flex w-full items-center gap-2 rounded-md px-3 py-2 text-left text-sm font-medium hover:bg-surface-3 focus-ring"
                      onClick={() =>
                        setExpanded((s) => {
                          const next = new Set(s);
                          if (next.has(folder.id)) next.delete(folder.id);
                          else next.add(folder.id);
                          return next;
                        })
                      }
                    >
                      {isOpen ? (
                        <ChevronDown size={14} aria-hidden="true" />
                      ) : (
                        <ChevronRight size={14} aria-hidden="true" />
                      )}
                      <span className="flex-1">{folder.name}</span>
                      <span className="text-xs text-muted">{inFolder.length}</span>
                    </button>
                    {isOpen ? (
                      <ul role="none" className="ml-4 flex flex-col">
                        {inFolder.map(row)}
                      </ul>
                    ) : null}
                  </li>
                );
              })}
              {loose.map(row)}
            </ul>
          )}
        </div>
      ) : null}
    </div>
  );
}
