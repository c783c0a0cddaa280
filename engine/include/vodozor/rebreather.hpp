// Closed-circuit rebreather planning: the loop's equivalent open-circuit mix at each depth and
// setpoint, the rebreather schedule (metabolic oxygen and descent diluent instead of breathing
// gas), and the open-circuit bailout from the deepest point.
#pragma once

#include "vodozor/dive_planner.hpp"

namespace vodozor {

inline constexpr const char* kCcrDiluentGasId = "ccr-diluent";

// Percentages of the loop gas.
struct LoopComposition {
  double o2 = 0;
  double he = 0;
  double n2 = 0;
};

// The low setpoint while descending shallower than the switch depth, the high one otherwise.
double setpointAtDepth(double depth, const SetpointConfig& setpoints, bool descending);
// The loop mix at depth: the setpoint's oxygen fraction, the rest shared as in the diluent.
LoopComposition loopGasComposition(double depth, double setpoint, const GasMix& diluent,
                                   const Environment& environment = {});
// The open-circuit gas the tissue model breathes for that loop.
GasMix equivalentLoopGas(double depth, double setpoint, const GasMix& diluent,
                         const Environment& environment = {});
// The diluent's own ppO2 at depth (1.0 bar surface, the environment's water factor).
double diluentPpo2(double depth, const GasMix& diluent, const Environment& environment = {});
// The loop's ppO2: the diluent's own when it exceeds the setpoint (a loop cannot hold less
// oxygen than its diluent brings).
double loopPpo2(double depth, double setpoint, const GasMix& diluent,
                const Environment& environment = {});
// Litres of oxygen metabolised in `minutes`.
double metabolicOxygen(double metabolicRate, double minutes);
// Litres of diluent added to the loop on a descent (0 unless toDepth is deeper).
double descentDiluent(double fromDepth, double toDepth, const Environment& environment = {});

DivePlanResult calculateCCRDivePlan(const DivePlanInput& input);

// The open-circuit ascent on the bailout tanks from `failureDepth` (the plan's maxDepth when
// absent), with the planner settings' consumption multiplied by the stress factor.
BailoutResult calculateBailoutPlan(const DivePlanResult& rebreatherResult,
                                   const BailoutConfig& bailout, const PlannerSettings& settings,
                                   const Environment& environment = {},
                                   std::optional<double> failureDepth = std::nullopt);
// The same from where the bailout begins alone. A refused bailout (no tanks) then has no plan
// (ocPlanResult empty) instead of the rebreather plan.
BailoutResult calculateBailoutPlan(const BailoutStart& start, const BailoutConfig& bailout,
                                   const PlannerSettings& settings,
                                   const Environment& environment = {});

}  // namespace vodozor
