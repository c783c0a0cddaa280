#include "vodozor/contingencies.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "plan_support.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/rebreather.hpp"
#include "vodozor/verdict.hpp"

namespace vodozor {

namespace {

bool isRebreatherInput(const DivePlanInput& input) {
  return input.circuitType == kClosedCircuit && input.ccrConfig.has_value();
}

bool wantsBailout(const DivePlanInput& input) {
  return input.bailoutConfig && input.bailoutConfig->enabled &&
         !input.bailoutConfig->bailoutTanks.empty();
}

double deepestOf(const std::vector<DiveLevel>& levels) {
  double deepest = 0;
  for (const DiveLevel& level : levels) deepest = std::max(deepest, level.depth);
  return deepest;
}

double totalTimeOf(const std::vector<DiveLevel>& levels) {
  double total = 0;
  for (const DiveLevel& level : levels) total += level.duration;
  return total;
}

// The rebreather plan with its end-of-bottom bailout attached and judged again.
DivePlanResult planWithEndOfBottomBailout(const DivePlanInput& input) {
  DivePlanResult result = calculateDivePlan(input);
  if (isRebreatherInput(input) && result.circuitType == kClosedCircuit && result.isValid &&
      wantsBailout(input)) {
    result.bailoutResult =
        calculateBailoutPlan(result, *input.bailoutConfig, input.diverProfile, input.environment);
    result.verdict = judgePlan(result, input);
  }
  return result;
}

// On a dive of several levels the bailout may be longest before the end of the bottom time: when
// the worst point's bailout is short of gas while the end-of-bottom one is not, the verdict says so
// (one danger reason per short tank, in the bailout's place), so no panel is worse than it.
void judgeWorstPoint(DivePlanResult& result, const DivePlanInput& input) {
  if (!result.bailoutResult || !result.bailoutResult->isAdequate) return;
  if (plan::orderedLevels(input).size() < 2) return;  // the end of the only level is the worst
  const WorstPointBailout worst = calculateWorstPointBailout(input);
  if (!worst.isAvailable || worst.bailout.isAdequate) return;
  std::vector<VerdictReason> added;
  for (const BailoutGasRequirement& requirement : worst.bailout.gasRequirements) {
    if (requirement.isAdequate) continue;
    const double depth = worst.point.depth;
    const double runTime = worst.point.runTime;
    added.push_back({"WORST_POINT_BAILOUT_INSUFFICIENT",
                     severity::kDanger,
                     "Insufficient bailout gas from the worst point of the dive (" +
                         formatShortest(depth) + "m at " + formatShortest(runTime) +
                         " min): " + requirement.tankName + " (need " +
                         std::to_string(requirement.litersNeeded) + "L, have " +
                         std::to_string(plan::toWhole(requirement.litersAvailable)) + "L)",
                     {{"tankName", requirement.tankName},
                      {"gasName", requirement.gasName},
                      {"needed", requirement.litersNeeded},
                      {"available", plan::toWhole(requirement.litersAvailable)},
                      {"depth", depth},
                      {"runTime", runTime}}});
  }
  if (added.empty()) return;
  // Where the bailout check puts its reasons: after the plan's errors (a rebreather plan has no
  // emergency analysis, and the end-of-bottom bailout gave none).
  auto& reasons = result.verdict.reasons;
  const auto at =
      reasons.begin() + static_cast<std::ptrdiff_t>(std::min(result.errors.size(), reasons.size()));
  reasons.insert(at, added.begin(), added.end());
  result.verdict.level = severity::kDanger;
}

ContingencyVariant planVariant(std::string kind, DivePlanInput input) {
  ContingencyVariant variant;
  variant.kind = std::move(kind);
  // Each variant carries its end-of-bottom bailout; the worst point is the plan's own card.
  variant.result = planWithEndOfBottomBailout(input);
  variant.maxDepth = variant.result.maxDepth;
  variant.bottomTime = variant.result.totalBottomTime;
  variant.summary = summarizeContingency(variant.result);
  variant.input = std::move(input);
  return variant;
}

}  // namespace

DivePlanResult calculatePlanWithBailout(const DivePlanInput& input) {
  DivePlanResult result = planWithEndOfBottomBailout(input);
  judgeWorstPoint(result, input);
  return result;
}

ContingencySummary summarizeContingency(const DivePlanResult& result) {
  ContingencySummary summary;
  summary.isValid = result.isValid;
  summary.totalRuntime = result.totalRuntime;
  summary.totalDecoTime = result.totalDecoTime;
  summary.firstStopDepth = result.decoStops.empty() ? 0 : result.decoStops.front().depth;
  summary.cnsOxygenPercent = result.cnsOxygenPercent;
  summary.otuUnits = result.otuUnits;
  for (const TankUsage& usage : result.tankConsumption) {
    summary.gas.push_back(ContingencyGas{usage.tankId, usage.tankName, usage.gasName, usage.gasUsed,
                                         usage.gasAvailable, usage.isAdequate});
  }
  if (result.bailoutResult) {
    summary.bailoutRuntime = result.bailoutResult->totalBailoutRuntime;
    summary.bailoutIsAdequate = result.bailoutResult->isAdequate;
  }
  return summary;
}

DivePlanInput deeperLongerInput(const DivePlanInput& input, double extraDepth, double extraTime) {
  DivePlanInput changed = input;
  changed.maxDepth += extraDepth;
  changed.bottomTime += extraTime;
  if (input.levels.empty()) return changed;
  changed.levels = plan::orderedLevels(input);
  const double deepest = deepestOf(changed.levels);
  bool timeAdded = false;
  for (DiveLevel& level : changed.levels) {
    if (level.depth != deepest) continue;
    level.depth += extraDepth;
    if (!timeAdded) level.duration += extraTime;
    timeAdded = true;
  }
  changed.maxDepth = deepestOf(changed.levels);
  changed.bottomTime = totalTimeOf(changed.levels);
  return changed;
}

DivePlanInput lostTankInput(const DivePlanInput& input, const std::string& tankId) {
  DivePlanInput changed = input;
  std::erase_if(changed.tanks, [&tankId](const Tank& tank) { return tank.id == tankId; });
  return changed;
}

DivePlanInput halfTimeInput(const DivePlanInput& input) {
  DivePlanInput changed = input;
  if (input.levels.empty()) {
    changed.bottomTime = input.bottomTime / 2;
    return changed;
  }
  const std::vector<DiveLevel> levels = plan::orderedLevels(input);
  const double half = totalTimeOf(levels) / 2;
  changed.levels.clear();
  double spent = 0;
  for (const DiveLevel& level : levels) {
    if (spent >= half && !changed.levels.empty()) break;
    DiveLevel kept = level;
    kept.duration = std::min(level.duration, std::max(0.0, half - spent));
    spent += kept.duration;
    changed.levels.push_back(kept);
  }
  changed.maxDepth = deepestOf(changed.levels);
  changed.bottomTime = totalTimeOf(changed.levels);
  return changed;
}

ContingencyResult calculateContingencies(const DivePlanInput& input,
                                         const ContingencyDeviations& deviations) {
  ContingencyResult out;
  out.plan = planVariant(contingency::kPlan, input);
  out.variants.push_back(
      planVariant(contingency::kDeeper, deeperLongerInput(input, deviations.extraDepth, 0)));
  out.variants.push_back(
      planVariant(contingency::kLonger, deeperLongerInput(input, 0, deviations.extraTime)));
  out.variants.push_back(
      planVariant(contingency::kDeeperLonger,
                  deeperLongerInput(input, deviations.extraDepth, deviations.extraTime)));
  if (deviations.lostGas && !isRebreatherInput(input)) {
    for (const Tank& tank : input.tanks) {
      if (!tank.gas.isDecoGas || tank.gas.isBottomGas) continue;
      ContingencyVariant variant =
          planVariant(contingency::kLostGas, lostTankInput(input, tank.id));
      variant.lostTankId = tank.id;
      variant.lostTankName = tank.name;
      variant.lostGasName = tank.gas.name;
      out.variants.push_back(std::move(variant));
    }
  }
  if (deviations.halfTime) {
    out.variants.push_back(planVariant(contingency::kHalfTime, halfTimeInput(input)));
  }
  return out;
}

namespace {

constexpr int kMaxMinutePoints = 600;

// The input that ends the dive `minutes` into level `index` (the levels before it in full), with
// the rebreather's setpoint switch depth fixed to that of the whole dive so the walk up to that
// point is the same.
DivePlanInput truncatedAt(const DivePlanInput& input, const std::vector<DiveLevel>& levels,
                          std::size_t index, double minutes) {
  DivePlanInput changed = input;
  changed.levels.assign(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  changed.levels.back().duration = minutes;
  if (changed.ccrConfig && changed.ccrConfig->setpoint.switchDepth == 0) {
    changed.ccrConfig->setpoint.switchDepth = deepestOf(levels);
  }
  changed.maxDepth = deepestOf(changed.levels);
  changed.bottomTime = totalTimeOf(changed.levels);
  changed.bailoutConfig.reset();
  return changed;
}

double endOfLevelsTime(const DivePlanResult& result) {
  double time = 0;
  for (const PlanSegment& segment : result.segments) {
    if (segment.type == phase::kBottom) time = segment.endTime;
  }
  return time;
}

int litersNeeded(const BailoutResult& bailout) {
  int total = 0;
  for (const BailoutGasRequirement& requirement : bailout.gasRequirements) {
    total += requirement.litersNeeded;
  }
  return total;
}

// A bailout that produced no ascent at all (its open-circuit plan was refused).
bool hasNoAscent(const BailoutResult& bailout) {
  return !bailout.ocPlanResult || bailout.ocPlanResult->segments.empty();
}

// Whether the bailout `a` is worse than `b`: no ascent at all, then the longer time to surface,
// then the larger gas need; equal ones keep the earlier point.
bool isWorse(const BailoutResult& a, int litersA, const BailoutResult& b, int litersB) {
  if (hasNoAscent(a) != hasNoAscent(b)) return hasNoAscent(a);
  if (a.totalBailoutRuntime != b.totalBailoutRuntime) {
    return a.totalBailoutRuntime > b.totalBailoutRuntime;
  }
  return litersA > litersB;
}

}  // namespace

WorstPointBailout calculateWorstPointBailout(const DivePlanInput& input) {
  WorstPointBailout out;
  if (!isRebreatherInput(input)) {
    out.messages.push_back(plan::makeError("WORST_POINT_NOT_REBREATHER",
                                           "The worst-point bailout needs a rebreather plan"));
    return out;
  }
  if (!wantsBailout(input)) {
    out.messages.push_back(plan::makeError("BAILOUT_NO_TANKS", "No bailout tanks configured"));
    return out;
  }
  const std::vector<DiveLevel> levels = plan::orderedLevels(input);
  // Each point replans the dive up to it, so the work grows with the square of the level count.
  if (levels.size() > static_cast<std::size_t>(kMaxMinutePoints)) {
    out.messages.push_back(
        plan::makeError("WORST_POINT_TOO_MANY_LEVELS",
                        "The dive has more than " + std::to_string(kMaxMinutePoints) +
                            " levels, too many for a worst-point bailout",
                        std::nullopt, {{"max", static_cast<int>(kMaxMinutePoints)}}));
    return out;
  }
  const DivePlanResult whole = calculateCCRDivePlan(input);
  if (!whole.isValid) {
    out.messages.push_back(
        plan::makeError("WORST_POINT_PLAN_INVALID", "The rebreather plan is not valid"));
    return out;
  }

  const bool everyMinute = levels.size() > 1;
  // Whole minutes, or coarser steps on an absurdly long profile so the work stays bounded.
  const double step =
      std::max(1.0, std::ceil(totalTimeOf(levels) / static_cast<double>(kMaxMinutePoints)));
  std::optional<double> lastTime;
  double lastDepth = -1;
  for (std::size_t index = 0; index < levels.size(); ++index) {
    const double duration = levels[index].duration;
    std::vector<double> minutes;
    if (everyMinute && std::isfinite(duration)) {
      for (double m = step; m < duration; m += step) minutes.push_back(m);
    }
    minutes.push_back(duration);
    for (const double m : minutes) {
      const DivePlanResult partial = calculateCCRDivePlan(truncatedAt(input, levels, index, m));
      if (!partial.isValid || !partial.tissueStateAtMaxDepth) continue;
      BailoutPoint point;
      point.levelIndex = static_cast<int>(index);
      point.levelMinutes = m;
      point.runTime = endOfLevelsTime(partial);
      point.depth = levels[index].depth;
      point.isLevelEnd = m == duration;
      point.isBottomEnd = point.isLevelEnd && index + 1 == levels.size();
      // The same moment reached twice (a level of no time, descent counted in the bottom time).
      if (lastTime && *lastTime == point.runTime && lastDepth == point.depth) continue;
      lastTime = point.runTime;
      lastDepth = point.depth;

      BailoutResult bailout = calculateBailoutPlan(
          partial, *input.bailoutConfig, input.diverProfile, input.environment, point.depth);
      const int liters = litersNeeded(bailout);
      ++out.pointsEvaluated;
      if (!out.isAvailable || isWorse(bailout, liters, out.bailout, out.totalLitersNeeded)) {
        out.isAvailable = true;
        out.point = point;
        out.bailout = std::move(bailout);
        out.totalLitersNeeded = liters;
      }
    }
  }
  if (!out.isAvailable) {
    out.messages.push_back(
        plan::makeError("WORST_POINT_PLAN_INVALID", "The rebreather plan is not valid"));
  }
  return out;
}

}  // namespace vodozor
