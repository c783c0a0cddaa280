// Validation of an open-circuit plan input: the planner's own checks first (depth, time, tanks,
// bottom gas safety), then every figure the engine could not compute with (non-finite, zero or
// negative where a positive number is needed, gas fractions out of range, absurd sizes).
#pragma once

#include <vector>

#include "vodozor/dive_planner.hpp"

namespace vodozor {

inline constexpr double kMaxPlanDepth = 350;       // m, beyond any open-circuit dive made
inline constexpr double kMaxLevelMinutes = 10000;  // min, per level and for the bottom time
inline constexpr std::size_t kMaxLevels = 50;
inline constexpr std::size_t kMaxTanks = 100;
inline constexpr double kMinStopInterval = 1;        // m
inline constexpr double kMaxGasSwitchMinutes = 999;  // min
inline constexpr double kMaxAltitude = 10000;        // m
// Ceiling of every other positive figure (speeds, SAC, gradient factors, ppO2, tank volume and
// pressure, stress factor): far above any real value, low enough to keep every sum finite.
inline constexpr double kMaxFigure = 1000;
inline constexpr double kMaxTissuePressure = 100;  // bar

// Every error, in a stable order; empty when the plan can be computed.
std::vector<PlanMessage> validatePlanInput(const DivePlanInput& input,
                                           const std::vector<DiveLevel>& levels);

// The planner settings and the dive site alone, checked as validatePlanInput checks them (for
// computations that take settings without a plan, such as the replay of a logged dive).
std::vector<PlanMessage> validateSettings(const PlannerSettings& settings,
                                          const Environment& environment);

// The figures a rebreather plan (with its `ccrConfig` present) walks with, each error naming its
// field: no input can make the walk see a non-finite figure or run away. Checked once the
// rebreather's own checks (diluent, setpoints, depth, time) have passed; empty when usable.
std::vector<PlanMessage> validateRebreatherInput(const DivePlanInput& input,
                                                 const std::vector<DiveLevel>& levels);

}  // namespace vodozor
