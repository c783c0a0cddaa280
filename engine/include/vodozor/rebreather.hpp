// Closed-circuit rebreather planning.
#pragma once

#include "vodozor/divePlanner.hpp"

namespace vodozor {

DivePlanResult calculateCCRDivePlan(const DivePlanInput& input);

}  // namespace vodozor
