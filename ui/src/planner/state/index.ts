// The planner's working state, for the screen and for the panels that save, load, report and share
// a plan.
//
// - `usePlanner()` gives { state, dispatch, derived, pressureUnit, canSave, token }: `state` is the
//   `PlannerState` (inputs, the latest `computed` {input, result}, the loaded-plan identity, the export
//   state); `derived` holds the maximum depth (m) and bottom time (min) read from the texts.
// - `plannerReducer` and `PlannerAction`: every edit is one action. `loadSnapshot` replaces the
//   inputs a saved or shared plan carries (circuit, texts, unit, environment, settings, tanks,
//   levels and multi-level switch, rebreather fields, bailout, previous dive) and leaves the rest;
//   `setLoadedPlan` records which saved plan is open; `updateExportState` holds the report/share
//   state; `updatePreviousDive` drives the previous-dive link.
// - Every input action raises `state.revision`; 300 ms after the last one the plan is computed
//   (`computePlan`: `buildPlanInput` → one engine call, `calculatePlanWithBailout`). Nothing is
//   computed while a field holds text that is not a plain number (`inputErrors`, and the fields'
//   own reports through `usePlanner({ blocked })`).
// - `textRules` reads the main texts (depths kept in exact metres, `shownDepth`). The settings a
//   diver profile seeds come from the account's `settingsFromProfile`.
export { plannerReducer, initialPlannerState, initialPlannerInputs, type PlannerAction } from "./reducer";
export { usePlanner, RECOMPUTE_DELAY_MS, type PlannerController, type UsePlannerOptions } from "./usePlanner";
export {
  buildPlanInput,
  computePlan,
  deriveInputs,
  inputErrors,
  isComputable,
  type DerivedInputs,
  type InputErrors,
} from "./request";
export * from "./textRules";
export type * from "./types";
