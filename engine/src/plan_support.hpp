// Helpers shared by the open-circuit and rebreather planners: rounding, number wording, messages,
// starting tissues, travel timing, merging ascents, chart sampling, the CNS check and the stop
// list. Private to the engine sources.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vodozor/ceiling.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor::plan {

// roundHalfUp as an int, saturating at the int range (NaN gives 0).
int toWhole(double value);
// ceil as an int, saturating likewise.
int toWholeUp(double value);

// A message with the figures of its text under their names in `params`.
PlanMessage makeError(std::string code, std::string message,
                      std::optional<std::string> details = std::nullopt, MessageParams params = {});
PlanMessage makeWarning(std::string code, std::string message,
                        std::optional<std::string> details = std::nullopt,
                        MessageParams params = {});

// The tissues a dive starts with: fresh ones, or the previous dive's after the surface interval.
TissueState startingTissues(const DivePlanInput& input);

// Joins consecutive ascent segments that continue one another (within 0.1 m) on the same gas, as
// told by `sameGasField` (the gas id on open circuit, the setpoint's name on the loop).
void mergeAscents(std::vector<PlanSegment>& segments, std::string PlanSegment::*sameGasField);

// The CNS messages of a finished plan: an error above the limit, a warning above the warning
// level. `cns` is the figure compared with the limits; the two circuits word them differently.
void checkCns(double cns, bool closedCircuit, DivePlanResult& result);

// Scheduled minutes of a travel: distance / speed rounded up to whole minutes.
double travelMinutes(double fromDepth, double toDepth, double speed);
inline double midDepth(double a, double b) { return (a + b) / 2; }

// Setpoints in names carry one decimal ("SP 1.3").
inline std::string setpointText(double setpoint) { return formatMessageFixed(setpoint, 1); }

// Whole-metre time-weighted mean of the segments' mean depths; 0 when they take no time.
int timeWeightedAverageDepth(const std::vector<PlanSegment>& segments);

// Mean depth of two consecutive segments joined into one: weighted by their durations, the plain
// mean when both take no time.
double joinedAverageDepth(const PlanSegment& first, const PlanSegment& second);

// The dive's levels in their `order` (stable), or the single level made of the maximum depth and
// bottom time when the input lists none.
std::vector<DiveLevel> orderedLevels(const DivePlanInput& input);

// The chart samples of a travel from `fromDepth` to `toDepth`, starting at t0 and lasting
// `minutes` (scheduled): at least two steps, one per 3 m; sample j (0..steps) lies at depth(j),
// time(j). Both planners sample their travels on it.
struct ChartGrid {
  ChartGrid(double fromDepth, double toDepth, double startTime, double travelMinutes);
  double depth(int j) const { return from + (to - from) * j / steps; }
  double time(int j) const { return t0 + minutes * j / steps; }

  double from;
  double to;
  double t0;
  double minutes;
  int steps;
};

struct ChartFactors {
  double gfLow;
  double gfHigh;
  const Environment& environment;
};

// Chart samples of a travel A -> B starting at t0 and lasting `minutes` (scheduled): at least two
// steps, one per 3 m; the ceiling under GF Low for descents or without anchor, otherwise under the
// factor interpolated from the anchor. Works on a copy of the state.
void sampleTravel(std::vector<ProfilePoint>& points, double fromDepth, double toDepth, double t0,
                  double minutes, const TissueState& start, const GasMix& gas,
                  const std::string& phase, double anchor, const ChartFactors& factors);

// The stops of a decompression from `firstStop` down to `shallowest` on the `step` grid, for a
// diver now at `currentDepth`:
// - a first stop deeper than the diver is never used: the diver's own depth becomes the first stop
//   and the grid resumes at the next multiple of the step above it;
// - a list that would be empty (first stop shallower than `shallowest`) becomes one stop at
//   `shallowest`, or at the diver's depth when that is shallower, so a ceiling is never ignored.
std::vector<double> decoStopList(double firstStop, double currentDepth, double shallowest,
                                 double step);

}  // namespace vodozor::plan
