import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from "react";

export interface TabItem {
  id: string;
  label: ReactNode;
}

export interface TabsProps {
  tabs: readonly TabItem[];
  active: string;
  onChange: (id: string) => void;
  label?: string;
  children?: ReactNode;
  /**
   * Least height of the panel (a CSS length), about that of the tallest tab, so a dialog keeps its
   * size whichever tab shows. The panel also never shrinks below the tallest tab shown so far.
   */
  panelMinHeight?: string;
}

/**
 * Tab list with arrow-key navigation; the caller renders the active panel as children. The panel
 * keeps the height of the tallest tab shown, so nothing below it jumps when the tab changes.
 */
export function Tabs({ tabs, active, onChange, label, children, panelMinHeight }: TabsProps) {
  const base = useId();
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const panelRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const panel = panelRef.current;
    if (!panel || typeof ResizeObserver === "undefined") return;
    let tallest = 0;
    const observer = new ResizeObserver(() => {
      const height = panel.getBoundingClientRect().height;
      if (height > tallest) {
        tallest = height;
        panel.style.minHeight = `max(${panelMinHeight ?? "0px"}, ${Math.ceil(height)}px)`;
      }
    });
    observer.observe(panel);
    return () => observer.disconnect();
  }, [panelMinHeight]);
  const onKey = (e: KeyboardEvent, index: number) => {
    let next = -1;
    if (e.key === "ArrowRight") next = (index + 1) % tabs.length;
    else if (e.key === "ArrowLeft") next = (index - 1 + tabs.length) % tabs.length;
    else if (e.key === "Home") next = 0;
    else if (e.key === "End") next = tabs.length - 1;
    if (next >= 0) {
      e.preventDefault();
      onChange(tabs[next].id);
      refs.current[next]?.focus();
    }
  };
  return (
    <div>
      <div role="tablist" aria-label={label} className="flex gap-1 border-b border-line">
        {tabs.map((tab, i) => {
          const selected = tab.id === active;
          return (
            <button
              key={tab.id}
              ref={(el) => {
                refs.current[i] = el;
              }}
              id={`${base}-tab-${tab.id}`}
              role="tab"
              type="button"
              aria-selected={selected}
              aria-controls={`${base}-panel`}
              tabIndex={selected ? 0 : -1}
              onClick={() => onChange(tab.id)}
              onKeyDown={(e) => onKey(e, i)}
              className={`-mb-px border-b-2 px-3 py-2 text-sm font-medium focus-ring ${
                selected ? "border-accent text-fg" : "border-transparent text-muted hover:text-fg"
              }`}
            >
              {tab.label}
            </button>
          );
        })}
      </div>
      <div
        ref={panelRef}
        id={`${base}-panel`}
        role="tabpanel"
        aria-labelledby={`${base}-tab-${active}`}
        className="pt-4"
        style={panelMinHeight ? { minHeight: panelMinHeight } : undefined}
      >
        {children}
      </div>
    </div>
  );
}
