// The open-circuit bailout of a rebreather dive.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plan_support.hpp"
#include "vodozor/rebreather.hpp"

namespace vodozor {

namespace {

// Judges whether open-circuit tanks can bring a rebreather diver up from a given depth and tissue
// state. Both public overloads end in planBailout, which asks calculateDivePlan for a dive with no
// descent and no bottom time, then sets the litres it uses against what the tanks hold above
// reserve. The first overload derives the start from a finished rebreather plan, the second
// receives it ready made. A missing tissue state or an empty tank list goes to refuse instead,
// which reports an insufficient bailout with one warning.
BailoutResult refuse(const char* code, const char* message,
                     std::shared_ptr<const DivePlanResult> plan) {
  BailoutResult result;
  result.isAdequate = false;
  result.status = "insufficient";
  result.ocPlanResult = std::move(plan);
  result.warnings.push_back(plan::makeError(code, message));
  return result;
}

// The bailout from `start` with tanks configured.
BailoutResult planBailout(const BailoutStart& start, const BailoutConfig& bailout,
                          const PlannerSettings& settings, const Environment& environment) {
  BailoutResult result;

  std::vector<Tank> tanks = bailout.bailoutTanks;
  const bool bottomMarked = std::any_of(tanks.begin(), tanks.end(),
                                        [](const Tank& tank) { return tank.gas.isBottomGas; });
  // With no tank marked as bottom gas, the one with the least oxygen takes that role and the rest
  // become deco gases. The strict comparison keeps the first of equals: 21, 18 and 50% make the
  // second tank the bottom gas. A single marked tank leaves the flags as they came.
  if (!bottomMarked) {
    std::size_t leanest = 0;
    for (std::size_t i = 1; i < tanks.size(); ++i) {
      if (tanks[i].gas.o2 < tanks[leanest].gas.o2) leanest = i;
    }
    for (std::size_t i = 0; i < tanks.size(); ++i) {
      tanks[i].gas.isBottomGas = i == leanest;
      tanks[i].gas.isDecoGas = i != leanest;
    }
  }

  DivePlanInput input;
  input.maxDepth = start.depth;
  // With no bottom time and no descent, the loading comes from the tissues passed in below.
  input.bottomTime = 0;
  input.skipDescent = true;
  input.tanks = tanks;
  input.diverProfile = settings;
  // Stress raises both breathing rates on the input's own copy of the settings: 20 L/min at a
  // factor of 2 plans as 40.
  input.diverProfile.sacRate *= bailout.stressFactor;
  input.diverProfile.decoSacRate *= bailout.stressFactor;
  input.diverProfile.switchDecoGasOnMod = true;
  input.environment = environment;
  input.previousDiveTissues = start.tissues;
  // The tissues are those of a diver still under water, so no surface time may lower them.
  input.surfaceIntervalMinutes = 0;
  const DivePlanResult plan = calculateDivePlan(input);  // open circuit: no circuit type

  const auto usable = [](const Tank& tank) {
    // An 11 L tank at 200 bar with a 50 bar reserve gives 1650 L.
    return tank.volume * (tank.startPressure - tank.reservePressure);
  };
  // Starting from the plan's validity keeps an invalid plan from being adequate even when its gas
  // suffices.
  bool adequate = plan.isValid;
  for (const TankUsage& usage : plan.tankConsumption) {
    double available = 0;
    for (const Tank& tank : tanks) {
      // The combined id adds up the bottom gas tanks; another id takes the first tank that matches
      // and stops. An id without a match leaves 0 L available.
      if (usage.tankId == kBottomGasCombinedId ? tank.gas.isBottomGas : tank.id == usage.tankId) {
        available += usable(tank);
        if (usage.tankId != kBottomGasCombinedId) break;
      }
    }
    BailoutGasRequirement requirement;
    requirement.tankId = usage.tankId;
    requirement.tankName = usage.tankName;
    requirement.gasName = usage.gasName;
    requirement.litersNeeded = usage.gasUsed;
    requirement.litersAvailable = available;
    requirement.isAdequate = usage.gasUsed <= available;
    adequate = adequate && requirement.isAdequate;
    result.gasRequirements.push_back(requirement);
  }
  // This assignment replaces the list, so it must come before the gas shortages are appended.
  if (!plan.isValid) result.warnings = plan.errors;
  for (const BailoutGasRequirement& requirement : result.gasRequirements) {
    if (requirement.isAdequate) continue;
    const int available = plan::toWhole(requirement.litersAvailable);
    result.warnings.push_back(plan::makeError("BAILOUT_INSUFFICIENT_GAS",
                                              "Insufficient bailout gas: " + requirement.tankName,
                                              "Need " + std::to_string(requirement.litersNeeded) +
                                                  "L, have " + std::to_string(available) + "L",
                                              {{"tankName", requirement.tankName},
                                               {"needed", requirement.litersNeeded},
                                               {"available", available}}));
  }
  result.isAdequate = adequate;
  result.status = adequate ? "adequate" : "insufficient";
  result.totalBailoutRuntime = plan.totalRuntime;
  result.totalBailoutDecoTime = plan.totalDecoTime;
  result.ocPlanResult = std::make_shared<const DivePlanResult>(plan);
  return result;
}

}  // namespace

BailoutResult calculateBailoutPlan(const DivePlanResult& rebreatherResult,
                                   const BailoutConfig& bailout, const PlannerSettings& settings,
                                   const Environment& environment,
                                   std::optional<double> failureDepth) {
  // The state at the end of the last level is preferred, since the final one has already been
  // through the ascent.
  const std::optional<TissueState>& state = rebreatherResult.tissueStateAtMaxDepth
                                                ? rebreatherResult.tissueStateAtMaxDepth
                                                : rebreatherResult.finalTissueState;
  const auto whole = [&rebreatherResult] {
    return std::make_shared<const DivePlanResult>(rebreatherResult);
  };
  // Checked before the tanks, so a plan lacking both reports the tissue state.
  if (!state) return refuse("BAILOUT_NO_TISSUE_STATE", "No tissue state available", whole());
  if (bailout.bailoutTanks.empty()) {
    return refuse("BAILOUT_NO_TANKS", "No bailout tanks configured", whole());
  }
  // A failure depth replaces only the depth; the tissues stay as chosen above.
  const BailoutStart start{*state, failureDepth.value_or(rebreatherResult.maxDepth)};
  return planBailout(start, bailout, settings, environment);
}

// There is no rebreather plan to hand back here, so a refusal carries a null ocPlanResult.
BailoutResult calculateBailoutPlan(const BailoutStart& start, const BailoutConfig& bailout,
                                   const PlannerSettings& settings,
                                   const Environment& environment) {
  if (bailout.bailoutTanks.empty()) {
    return refuse("BAILOUT_NO_TANKS", "No bailout tanks configured", nullptr);
  }
  return planBailout(start, bailout, settings, environment);
}

}  // namespace vodozor
