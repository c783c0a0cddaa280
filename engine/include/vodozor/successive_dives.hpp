// Successive no-decompression dives: tissue loading carried across surface intervals, each dive
// checked against its no-decompression limit (GF High), and, when one value of a later dive is
// left empty, the limiting interval, depth or time with a safety margin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vodozor/ceiling.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/ndl_tool.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor {

struct SuccessiveDive {
  std::string id;
  std::optional<double> depth;     // metres; empty, 0 or less means not given
  std::optional<double> duration;  // minutes; empty, 0 or less means not given
  GasMix gas;
};

// Interval k lies between dive k and dive k + 1.
struct SurfaceIntervalEntry {
  std::string id;
  std::optional<double> minutes;  // empty, 0 or less means not given
};

struct SafetyMargin {
  double percent;
  double minimum;
};
struct SafetyMargins {
  SafetyMargin surfaceInterval{15, 10};  // minutes
  SafetyMargin depth{10, 2};             // metres
  SafetyMargin time{15, 3};              // minutes
};
inline constexpr SafetyMargins safetyMargins{};

// A no-decompression limit in whole minutes; std::nullopt is unlimited.
using NoDecoMinutes = std::optional<int>;

// Building blocks; every one uses GF High and the environment's pressure model.
// Minutes that may still be spent at `depth` after a descent from the surface.
NoDecoMinutes diveLimit(const TissueState& state, double depth, const GasMix& gas,
                        const PlannerSettings& settings, const Environment& environment = {});
// The duration less the descent when the descent counts as bottom time (never below 0).
double timeAtDepth(double duration, double depth, const PlannerSettings& settings);
// Descent, time at depth, direct ascent; no stops.
TissueState simulateDive(const TissueState& state, double depth, double duration, const GasMix& gas,
                         const PlannerSettings& settings, const Environment& environment = {});
// Shortest whole-minute interval after which the dive stays within its limit: 0 when none is
// needed, 720 when nothing shorter suffices, -1 when even a fresh diver could not make it.
int minimumSurfaceInterval(const TissueState& previous, double depth, double duration,
                           const GasMix& gas, const PlannerSettings& settings,
                           const Environment& environment = {});
// Deepest whole metre (from 3 m to the gas's MOD) for the duration after the interval.
int maximumDepth(const TissueState& previous, double interval, double duration, const GasMix& gas,
                 const PlannerSettings& settings, const Environment& environment = {});
// Longest whole-minute duration at the depth after the interval (unlimited when the limit is).
NoDecoMinutes maximumTime(const TissueState& previous, double interval, double depth,
                          const GasMix& gas, const PlannerSettings& settings,
                          const Environment& environment = {});

// Recommended values: the raw limit with the safety margin applied.
int recommendInterval(double raw);  // up to a multiple of 5 minutes
int recommendDepth(double raw);     // at least 3 m
int recommendTime(double raw);      // at least 1 minute

struct AnalyzedDive {
  int diveNumber = 0;  // from 1
  double depth = 0;
  double duration = 0;
  std::string gasName;
  NoDecoMinutes ndlAvailable;
  double ndlUsed = 0;  // = duration
  bool isNoDeco = true;
  TissueState tissuesAfter;
};

struct SuccessiveSuggestion {
  std::string type;  // "interval", "depth" or "time"
  int index = 0;     // the interval's index for "interval", the dive's otherwise
  std::optional<double> currentValue;
  // Both empty only for a time suggestion at a depth whose limit is unlimited.
  std::optional<double> rawValue;
  std::optional<double> suggestedValue;
};

struct SuccessiveDivesAnalysis {
  std::string mode = "verify";  // "verify", "suggest_interval", "suggest_depth", "suggest_time",
                                // "incomplete"
  bool isFeasible = true;
  std::vector<AnalyzedDive> dives;
  // Minutes used, by interval index; empty for an interval that was not used.
  std::vector<std::optional<double>> intervals;
  std::vector<SuccessiveSuggestion> suggestions;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  double gfHighUsed = 0;
  NoDecoBasis ndlBasis;  // what every dive's ndlAvailable assumes
};

SuccessiveDivesAnalysis analyzeSuccessiveDives(const std::vector<SuccessiveDive>& dives,
                                               const std::vector<SurfaceIntervalEntry>& intervals,
                                               const PlannerSettings& settings,
                                               const Environment& environment = {});

}  // namespace vodozor
