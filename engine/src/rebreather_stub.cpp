// Placeholder until the rebreather planner lands: a closed-circuit input is refused, never guessed.
#include "vodozor/rebreather.hpp"

namespace vodozor {

DivePlanResult calculateCCRDivePlan(const DivePlanInput& input) {
  DivePlanResult result;
  result.isValid = false;
  result.circuitType = kClosedCircuit;
  result.errors.push_back({"error", "CCR_NOT_AVAILABLE",
                           "Closed-circuit planning is not available in this build", std::nullopt});
  (void)input;
  return result;
}

}  // namespace vodozor
