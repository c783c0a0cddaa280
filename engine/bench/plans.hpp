// The benchmark dives, shared by the native benchmarks and (as JSON) the WebAssembly timing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vodozor/dive_planner.hpp"

namespace vodozor::bench {

struct NamedPlan {
  std::string name;
  DivePlanInput input;
  // For a rebreather dive: the open-circuit bailout planned from its result, as the planner
  // screen does after each rebreather plan.
  std::optional<BailoutConfig> bailout;
};

// Air 40 m/20 min; EAN50 and oxygen; 60 m trimix with two deco gases; the 999-minute stop;
// a three-level plan; a three-level rebreather dive with its bailout. Fixed ids, so every run
// plans exactly the same input.
std::vector<NamedPlan> benchmarkPlans();

}  // namespace vodozor::bench
