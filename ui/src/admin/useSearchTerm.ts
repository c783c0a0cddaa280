import { useCallback, useEffect, useRef, useState } from "react";
import { SEARCH_DELAY_MS } from "./adminRules";

/**
 * A search field's text and the term it stands for. Once typing has paused for the search delay the
 * text becomes the term and `onApply` runs in the same update (a list goes back to page 1), so a
 * burst of keystrokes gives one load, for the first page.
 */
export function useSearchTerm(onApply: () => void) {
  const [text, setTextState] = useState("");
  const [term, setTerm] = useState("");
  const timer = useRef<number | undefined>(undefined);
  const apply = useRef(onApply);
  apply.current = onApply;

  useEffect(() => () => window.clearTimeout(timer.current), []);

  const setText = useCallback((value: string) => {
    setTextState(value);
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => {
      setTerm(value);
      apply.current();
    }, SEARCH_DELAY_MS);
  }, []);

  return { text, setText, term };
}
