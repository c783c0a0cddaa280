// The planner's message codes and the names of their parameters. Every PlanMessage (and every
// verdict reason) carries `params`: the figures its English text contains, under these names, so
// that a screen translates a message by its code without reading the text. Numbers are metres,
// minutes, bar, litres and percent as in the text; whole numbers are written without a point.
//
// Plan errors and warnings (open circuit unless marked):
//   INVALID_DEPTH, INVALID_TIME, NO_TANKS, NO_BOTTOM_GAS, NO_DILUENT          {}
//   UNSAFE_BOTTOM_GAS            {gasName, maxDepth, ppo2, maxPpo2, problem: "hypoxic"|"hyperoxic"}
//   DEPTH_TOO_DEEP, TIME_TOO_LONG, TOO_MANY_TANKS, TOO_MANY_LEVELS            {max}
//   INVALID_LEVEL                {level (1-based), field: "depth"|"duration", max}
//   INVALID_TANK                 {tank (1-based), tankName, field: "volume"|"startPressure"|
//                                 "reservePressure", max}
//   INVALID_GAS                  {tank, tankName}
//   INVALID_SETTING              {setting, rule: "positiveAtMost"|"atLeast"|"range", min?, max?}
//   INVALID_ENVIRONMENT          {field: "altitude", max}
//   INVALID_TISSUE_STATE         {field: "previousDiveTissues", max} | {field:
//   "surfaceIntervalMinutes"} INVALID_INPUT (rebreather)   {setting, rule:
//   "positive"|"atLeast"|"range"|"zeroOrMore", min?,
//                                 max?} | {field: "altitude"|"levels", max} |
//                                 {level, field, max} | {field: "previousDiveTissues", min} | {}
//   INSUFFICIENT_GAS             {tankName, missing, reserve}            (litres)
//   CNS_EXCEEDED, CNS_HIGH, CNS_WARNING (rebreather)                      {cns} (this dive, %)
//   PPO2_EXCEEDED                {maxPpo2}                               (bar, two decimals)
//   NO_DECO_GAS_CONFIGURED       {}
//   DECO_GAS_PPO2_EXCEEDED       {depth, maxPpo2}
//   ccr_setpoint_too_high        {setpoint, maxPpo2}
//   ccr_setpoint_too_low         {setpoint, minPpo2}
//   ccr_diluent_hypoxic_at_surface {o2}
//   ccr_o2_supply_insufficient, ccr_diluent_insufficient {needed, usable} (litres)
//   DILUENT_HYPEROXIC (warning)  {diluentName, ppo2, depth, setpoint}    (diluent at the deepest
//                                 depth above the high setpoint: the loop holds the diluent's ppO2)
//   DILUENT_PPO2_EXCEEDED (error){diluentName, ppo2, depth, maxPpo2}     (above 1.6 bar)
// Logged dives (replay and replan): the LOG_* codes listed in vodozor/dive_log.hpp and the
//   REPLAN_* codes in vodozor/replay.hpp, with their params there; unusable settings give the
//   INVALID_SETTING and INVALID_ENVIRONMENT errors above.
// Bailout and worst-point bailout messages:
//   BAILOUT_NO_TISSUE_STATE, BAILOUT_NO_TANKS, WORST_POINT_NOT_REBREATHER,
//   WORST_POINT_PLAN_INVALID     {}
//   WORST_POINT_TOO_MANY_LEVELS  {max}
//   BAILOUT_INSUFFICIENT_GAS     {tankName, needed, available}           (litres)
// Verdict reasons (vodozor/verdict.hpp) beside the plan's own messages:
//   EMERGENCY_GAS_INSUFFICIENT (danger), EMERGENCY_GAS_MARGINAL (caution)
//                                {tankName, gasName, totalNeeded, available, remaining, margin;
//                                 missing = -remaining when the ascent needs more than the tank
//                                 holds}
//   BAILOUT_GAS_INSUFFICIENT (danger) {tankName, gasName, needed, available}
//   BAILOUT_NOT_PLANNABLE (danger)    {cause: the first bailout message's code, or ""}
//   CNS_TOTAL_HIGH (caution), CNS_TOTAL_EXCEEDED (danger) {cns, residualCns, diveCns}
//   OTU_HIGH (caution), OTU_EXCEEDED (danger)             {otu, residualOtu}
//   PPO2_ABOVE_LIMIT (caution, danger 0.2 bar above)      {ppo2, limit, phase: "bottom"|"deco"}
//   END_HIGH (caution above 30 m, danger above 40 m)       {end}
//   GAS_DENSITY_HIGH (caution above 5.2, danger above 6.2 g/L) {density}
#pragma once
