// A new result shares every part that equals the previous result's, so that panels and rows drawn
// from an unchanged part keep the same object and are not drawn again (React.memo compares by
// identity). The engine's answers are plain JSON: objects, arrays, strings, numbers, booleans, null.
import { useEffect, useMemo, useRef } from "react";

/**
 * `next` with each part that deep-equals the corresponding part of `previous` replaced by that part
 * of `previous`; `previous` itself when the two are equal throughout. Neither is modified.
 */
export function keepUnchanged<T>(previous: unknown, next: T): T {
  return share(previous, next) as T;
}

function share(previous: unknown, next: unknown): unknown {
  if (Object.is(previous, next)) return previous;
  if (typeof previous !== "object" || typeof next !== "object" || previous === null || next === null) return next;
  if (Array.isArray(previous) !== Array.isArray(next)) return next;
  if (Array.isArray(next)) {
    const before = previous as unknown[];
    const out = next.map((item, i) => (i < before.length ? share(before[i], item) : item));
    return out.length === before.length && out.every((item, i) => item === before[i]) ? before : out;
  }
  const before = previous as Record<string, unknown>;
  const after = next as Record<string, unknown>;
  const keys = Object.keys(after);
  let same = keys.length === Object.keys(before).length;
  const out: Record<string, unknown> = {};
  for (const key of keys) {
    const value = key in before ? share(before[key], after[key]) : after[key];
    if (value !== before[key] || !(key in before)) same = false;
    out[key] = value;
  }
  return same ? before : out;
}

/** `value` sharing every unchanged part with the value this component last drew. */
export function useKeptUnchanged<T>(value: T): T {
  const drawn = useRef(value);
  const kept = useMemo(() => keepUnchanged(drawn.current, value), [value]);
  useEffect(() => {
    drawn.current = kept;
  }, [kept]);
  return kept;
}
