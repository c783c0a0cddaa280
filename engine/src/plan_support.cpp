/*
 * Holds the arithmetic and list handling that the planners build on: timing travels, averaging
 * depths, ordering levels, sampling charts, listing stops, merging ascents and wording CNS
 * messages. The functions keep no state between calls; they return values, or append to or replace
 * the lists passed in. Travel times are whole minutes, and chart sampling derives its rate from
 * that scheduled time, so the curve ends when the schedule says it does.
 */
#include "plan_support.hpp"

#include "vodozor/oxygen.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace vodozor::plan {
namespace {

// Depths closer than this are the same grid depth (guards against 12.000000000000002).
constexpr double kGridTolerance = 1e-9;
constexpr double kMergeTolerance = 0.1;  // m
constexpr double kChartStep = 3;         // m between chart samples of a travel

}  // namespace

int toWhole(double value) { return saturatingInt(roundHalfUp(value)); }
int toWholeUp(double value) { return saturatingInt(std::ceil(value)); }

PlanMessage makeError(std::string code, std::string message, std::optional<std::string> details,
                      MessageParams params) {
  return {"error", std::move(code), std::move(message), std::move(details), std::move(params)};
}

PlanMessage makeWarning(std::string code, std::string message, std::optional<std::string> details,
                        MessageParams params) {
  return {"warning", std::move(code), std::move(message), std::move(details), std::move(params)};
}

double travelMinutes(double fromDepth, double toDepth, double speed) {
  return std::ceil(std::abs(toDepth - fromDepth) / speed);
}

int timeWeightedAverageDepth(const std::vector<PlanSegment>& segments) {
  double weighted = 0, minutes = 0;
  for (const auto& segment : segments) {
    const double duration = segment.endTime - segment.startTime;
    weighted += segment.avgDepth * duration;
    minutes += duration;
  }
  return minutes > 0 ? toWhole(weighted / minutes) : 0;
}

double joinedAverageDepth(const PlanSegment& first, const PlanSegment& second) {
  const double a = first.endTime - first.startTime;
  const double b = second.endTime - second.startTime;
  // Two segments without duration would divide by zero, hence the plain mean. With 2 minutes at 15
  // m and 1 minute at 9 m the result is (30 + 9) / 3 = 13 m.
  return a + b > 0 ? (first.avgDepth * a + second.avgDepth * b) / (a + b)
                   : (first.avgDepth + second.avgDepth) / 2;
}

std::vector<DiveLevel> orderedLevels(const DivePlanInput& input) {
  if (input.levels.empty()) {
    return {DiveLevel{kSingleLevelId, input.maxDepth, input.bottomTime, 0, std::nullopt}};
  }
  std::vector<DiveLevel> levels = input.levels;
  // The sort is stable so that levels with the same `order` stay as the diver listed them. It
  // works on a copy, leaving the input as it was.
  std::stable_sort(levels.begin(), levels.end(),
                   [](const DiveLevel& a, const DiveLevel& b) { return a.order < b.order; });
  return levels;
}

// A 20 m travel gives ceil(20 / 3) = 7 steps and a 2 m travel the minimum of 2. That minimum also
// keeps depth(j) and time(j) from dividing by zero when the depth does not change.
ChartGrid::ChartGrid(double fromDepth, double toDepth, double startTime, double travelMinutes)
    : from(fromDepth),
      to(toDepth),
      t0(startTime),
      minutes(travelMinutes),
      steps(std::max(2, static_cast<int>(std::ceil(std::abs(toDepth - fromDepth) / kChartStep)))) {}

void sampleTravel(std::vector<ProfilePoint>& points, double fromDepth, double toDepth, double t0,
                  double minutes, const TissueState& start, const GasMix& gas,
                  const std::string& phase, double anchor, const ChartFactors& factors) {
  const double distance = std::abs(toDepth - fromDepth);
  const ChartGrid grid(fromDepth, toDepth, t0, minutes);
  // The rate comes from the scheduled minutes, not the configured speed: 20 m in 3 minutes is 6.7
  // m/min even if the speed was 9. It is 0 when there is no time or no distance, and the samples
  // then all use the starting tissues.
  const double rate = minutes > 0 ? distance / minutes : 0;
  const bool lowOnly = phase == phase::kDescent || anchor <= 0;
  TissueState state = start;
  double previousDepth = fromDepth;
  for (int j = 0; j <= grid.steps; ++j) {
    const double depth = grid.depth(j);
    const double time = grid.time(j);
    // Sample 0 is the start of the travel and shows the tissues unchanged. Later samples load only
    // the stretch since the previous one, so `state` and `previousDepth` must advance together.
    if (j > 0 && rate > 0) {
      state = loadDepthChange(state, previousDepth, depth, rate, gas, factors.environment);
    }
    const double gf = lowOnly ? factors.gfLow
                              : gradientFactorAtDepth(depth, anchor, factors.gfLow, factors.gfHigh);
    points.push_back(
        {time, depth, gas.id, phase, ceilingDepth(state, gf, factors.environment), std::nullopt});
    previousDepth = depth;
  }
}

std::vector<double> decoStopList(double firstStop, double currentDepth, double shallowest,
                                 double step) {
  std::vector<double> stops;
  if (firstStop > currentDepth + kGridTolerance) {
    // With the diver at 20 m, a step of 3 and a first stop of 24 m, this is floor(6.67) * 3 = 18,
    // so the list starts at 20 and goes on from 18. A diver on the grid, say at 18 m, gets no
    // extra entry. The tolerance inside floor keeps a depth a hair under a grid line from slipping
    // a whole step shallower.
    const double gridBelowDiver = std::floor(currentDepth / step + kGridTolerance) * step;
    if (currentDepth - gridBelowDiver > kGridTolerance) stops.push_back(currentDepth);
    firstStop = gridBelowDiver;
  }
  for (double depth : stopDepths(firstStop, shallowest, step)) stops.push_back(depth);
  if (stops.empty()) stops.push_back(std::min(shallowest, currentDepth));
  return stops;
}

TissueState startingTissues(const DivePlanInput& input) {
  const Environment& environment = input.environment;
  if (!input.previousDiveTissues) return createTissueState(environment);
  const double interval = input.surfaceIntervalMinutes.value_or(0);
  // An interval that is missing, zero or negative leaves the previous tissues exactly as they
  // were, with no off-gassing at the surface.
  if (interval > 0) return applySurfaceInterval(*input.previousDiveTissues, interval, environment);
  return *input.previousDiveTissues;
}

// Each segment is compared with the last merged one, so a run of several ascents collapses into
// one, while a stop between two ascents keeps them apart. Fields not updated below, such as the
// start time and start depth, stay those of the first segment in the run.
void mergeAscents(std::vector<PlanSegment>& segments, std::string PlanSegment::*sameGasField) {
  std::vector<PlanSegment> merged;
  for (const auto& segment : segments) {
    if (!merged.empty()) {
      PlanSegment& last = merged.back();
      if (last.type == phase::kAscent && segment.type == phase::kAscent &&
          last.*sameGasField == segment.*sameGasField &&
          std::abs(segment.startDepth - last.endDepth) <= kMergeTolerance) {
        // Must come before the end time is changed, because the average is weighted by the
        // duration `last` has at this moment. After the update the earlier part would weigh too
        // much.
        last.avgDepth = joinedAverageDepth(last, segment);
        last.endTime = std::max(last.endTime, segment.endTime);
        last.endDepth = segment.endDepth;
        last.gasConsumed += segment.gasConsumed;
        last.ppo2 = std::max(last.ppo2, segment.ppo2);
        continue;
      }
    }
    merged.push_back(segment);
  }
  segments = std::move(merged);
}

void checkCns(double cns, bool closedCircuit, DivePlanResult& result) {
  // The rounded figure is for the texts and parameters only. The limits are compared with the
  // exact value, so 100.4 counts as above 100 although the message shows 100%.
  const int whole = toWhole(cns);
  const std::string percent = std::to_string(whole);
  const MessageParams params{{"cns", whole}};
  if (closedCircuit) {
    if (cns > kCnsLimitPercent) {
      result.errors.push_back(
          makeError("CNS_EXCEEDED", "CNS oxygen toxicity at " + percent + "% exceeds 100% limit",
                    std::nullopt, params));
    } else if (cns > kCnsWarningPercent) {
      result.warnings.push_back(makeWarning(
          "CNS_WARNING", "CNS oxygen toxicity at " + percent + "% is approaching 100% limit",
          std::nullopt, params));
    }
    return;
  }
  const std::string details = "CNS = " + percent + "%";
  // An error replaces the warning, so a plan gets at most one CNS message.
  if (cns > kCnsLimitPercent) {
    result.errors.push_back(
        makeError("CNS_EXCEEDED", "CNS oxygen toxicity limit exceeded", details, params));
  } else if (cns > kCnsWarningPercent) {
    result.warnings.push_back(
        makeWarning("CNS_HIGH", "CNS oxygen toxicity is high", details, params));
  }
}

}  // namespace vodozor::plan
