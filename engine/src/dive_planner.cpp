// calculateDivePlan: hands closed-circuit inputs to the rebreather planner, the rest to the
// open-circuit planner; and the tank factory.
#include "vodozor/dive_planner.hpp"

#include <utility>

#include "vodozor/rebreather.hpp"
#include "vodozor/verdict.hpp"

namespace vodozor {

// The rebreather planner needs both the circuit type and a ccrConfig; without the config the
// open-circuit planner takes the input. The verdict comes last, so that it judges the result as
// the oxygen step leaves it.
DivePlanResult calculateDivePlan(const DivePlanInput& input) {
  DivePlanResult result = input.circuitType == kClosedCircuit && input.ccrConfig
                              ? calculateCCRDivePlan(input)
                              : calculateOCDivePlan(input);
  carryPreviousDiveOxygen(result, input);
  result.verdict = judgePlan(result, input);
  return result;
}

Tank createTank(const GasMix& gas, double volume, double startPressure, double reservePressure,
                std::optional<std::string> name) {
  // The tank starts unused: end pressure equals start pressure, and 12 litres at 200 bar give 2400
  // litres available.
  Tank tank;
  tank.id = randomUuid();
  tank.name = name ? std::move(*name) : (gas.isBottomGas ? "Back Gas" : "Stage " + gas.name);
  tank.gas = gas;
  tank.volume = volume;
  tank.startPressure = startPressure;
  tank.endPressure = startPressure;
  tank.reservePressure = reservePressure;
  tank.gasUsed = 0;
  tank.gasAvailable = volume * startPressure;
  return tank;
}

}  // namespace vodozor
