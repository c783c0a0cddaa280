/*
 * Returns a default plan marked invalid, whatever the input holds.
 */
#include "vodozor/divePlanner.hpp"

namespace vodozor {

DivePlanResult calculateOCDivePlan(const DivePlanInput&) {
  DivePlanResult result;
  result.isValid = false;
  return result;
}

}  // namespace vodozor
