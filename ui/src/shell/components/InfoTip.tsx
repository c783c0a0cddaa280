import { Info } from "lucide-react";
import { useCallback, useId, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { useTranslation } from "react-i18next";
import { useOutsideClose } from "../useOutsideClose";

const WIDTH = 256;
const EDGE = 8;

/**
 * A small "More info" button that toggles a bubble above it: 256 units wide, kept 8 units inside
 * the window, closed by a press elsewhere, Escape or scrolling.
 */
export function InfoTip({ text, label }: { text: string; label?: string }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [style, setStyle] = useState<CSSProperties>({});
  const wrapper = useRef<HTMLSpanElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const bubbleId = useId();
  const close = useCallback(() => setOpen(false), []);
  useOutsideClose(wrapper, open, close);

  useLayoutEffect(() => {
    if (!open || !button.current) return;
    const rect = button.current.getBoundingClientRect();
    const width = Math.min(WIDTH, window.innerWidth - 2 * EDGE);
    const centre = rect.left + rect.width / 2;
    const left = Math.max(EDGE, Math.min(centre - width / 2, window.innerWidth - EDGE - width));
    setStyle({ position: "fixed", left, bottom: window.innerHeight - rect.top + 6, width });
    const onScroll = () => setOpen(false);
    window.addEventListener("scroll", onScroll, true);
    window.addEventListener("resize", onScroll);
    return () => {
      window.removeEventListener("scroll", onScroll, true);
      window.removeEventListener("resize", onScroll);
    };
  }, [open]);

  return (
    <span ref={wrapper} className="inline-flex align-middle">
      <button
        ref={button}
        type="button"
        aria-label={label ?? t("shell.moreInfo")}
        aria-expanded={open}
        aria-describedby={open ? bubbleId : undefined}
        onClick={() => setOpen((v) => !v)}
        className="inline-flex h-5 w-5 items-center justify-center rounded-full text-muted hover:text-fg focus-ring"
      >
        <Info size={14} aria-hidden="true" />
      </button>
      {open ? (
        <span
          id={bubbleId}
          role="tooltip"
          style={style}
          className="z-50 rounded-md border border-line bg-surface-2 px-3 py-2 text-left text-xs font-normal leading-snug text-fg shadow-lg"
        >
          {text}
        </span>
      ) : null}
    </span>
  );
}
