import { EngineError } from "../../engine/engine";

/**
 * Runs one engine computation for display. A call the engine refuses (for instance a figure so large
 * that its result is not finite) means there is nothing to show, never a broken screen.
 */
export function orNoResult<T>(compute: () => T): T | null {
  try {
    return compute();
  } catch (error) {
    if (!(error instanceof EngineError)) console.error("Calculator computation failed:", error);
    return null;
  }
}
