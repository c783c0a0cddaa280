// The judgement of a finished plan: one level ("fine", "caution", "danger") and its reasons, from
// every check the engine makes: the plan's errors (danger) and warnings (caution), the emergency
// gas analysis, the bailout, the day's oxygen exposure with the previous dive, and the ppO2, END
// and gas density thresholds. The screens show this level and its worst reason; none of their
// panels judges a figure on its own.
#pragma once

#include "vodozor/dive_planner.hpp"

namespace vodozor {

// Thresholds of the figures the plan summary shows (every comparison strict: a figure exactly at
// a threshold is within it).
inline constexpr double kPpo2DangerMargin = 0.2;  // bar above the settings' limit
inline constexpr double kOtuCautionUnits = 240;   // OTU
inline constexpr double kOtuDangerUnits = 300;    // OTU
inline constexpr double kEndCautionDepth = 30;    // m
inline constexpr double kEndDangerDepth = 40;     // m

// The verdict of `result`, planned from `input`: reasons ordered danger before caution, then by
// check (errors, warnings, emergency gas, bailout, oxygen exposure, ppO2, END, gas density), each
// check's reasons in their own order. Reads the result; changes nothing.
Verdict judgePlan(const DivePlanResult& result, const DivePlanInput& input);

// The previous dive's oxygen carried into this one: the residual CNS (90-minute half time over
// the surface interval) and OTU (the day's dose while the interval is under 24 hours), and the
// totals with this dive's own figures. Absent or unusable inputs count as 0.
void carryPreviousDiveOxygen(DivePlanResult& result, const DivePlanInput& input);

}  // namespace vodozor
