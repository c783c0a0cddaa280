/**
 * While a form holds unsaved changes: closing or reloading the window asks the platform's standard
 * confirmation, and moving to another screen inside the application waits for the user's answer.
 */
import { useCallback, useContext, useEffect, useRef, useState } from "react";
import { UNSAFE_NavigationContext, type Navigator } from "react-router-dom";

type Push = Navigator["push"];

export interface UnsavedChangesGuard {
  /** A navigation is waiting for the user's answer. */
  asking: boolean;
  /** Stay on the screen: the waiting navigation is dropped. */
  stay: () => void;
  /** Leave without saving: the waiting navigation goes ahead. */
  leave: () => void;
}

/** The path part of a navigation target, to tell a move to another screen from a change of query. */
export function targetPath(to: Parameters<Push>[0]): string | undefined {
  if (typeof to === "string") return to.split(/[?#]/)[0] || undefined;
  return to.pathname;
}

/** True when a navigation from `current` to `target` leaves the screen. */
export function leavesScreen(current: string, target: string | undefined): boolean {
  return target !== undefined && target !== current;
}

export function useUnsavedChangesGuard(active: boolean): UnsavedChangesGuard {
  const { navigator } = useContext(UNSAFE_NavigationContext);
  const [waiting, setWaiting] = useState<(() => void) | null>(null);
  const activeRef = useRef(active);
  activeRef.current = active;

  useEffect(() => {
    if (!active) return;
    const onBeforeUnload = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      // Older engines show their confirmation only when a return value is set.
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", onBeforeUnload);
    return () => window.removeEventListener("beforeunload", onBeforeUnload);
  }, [active]);

  useEffect(() => {
    if (!active) return;
    const push = navigator.push;
    navigator.push = (to, state, options) => {
      if (activeRef.current && leavesScreen(window.location.pathname, targetPath(to))) {
        setWaiting(() => () => push(to, state, options));
        return;
      }
      push(to, state, options);
    };
    return () => {
      navigator.push = push;
    };
  }, [active, navigator]);

  const stay = useCallback(() => setWaiting(null), []);
  const leave = useCallback(() => {
    const go = waiting;
    setWaiting(null);
    activeRef.current = false;
    go?.();
  }, [waiting]);

  return { asking: waiting !== null, stay, leave };
}
