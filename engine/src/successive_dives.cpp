/*
 * Checks a series of dives on one diver's tissues and fills in a value left open between them: the
 * interval, the depth or the time. The helpers search for the raw no-decompression answer, and the
 * recommend functions add a margin on the cautious side. The analysis takes the dives in order,
 * settles the open value, checks the limit, then simulates the dive so that its tissues reach the
 * next one. Speeds must be positive before any helper runs, since descent time is a division by
 * speed.
 */
#include "vodozor/successive_dives.hpp"

#include <cmath>

#include "vodozor/numeric.hpp"

namespace vodozor {

namespace {

// Upper end of the interval search, in minutes: 12 hours.
constexpr int kMaxIntervalMinutes = 720;
// Metres: lower end of the depth search and the least depth recommended.
constexpr double kShallowestDepth = 3;
constexpr double kDeepDive = 20;            // m: short intervals between such dives are flagged
constexpr double kShortInterval = 60;       // min
constexpr double kHighGradientFactor = 80;  // %

// An empty limit means there is no limit, so it meets every need.
bool atLeast(const NoDecoMinutes& limit, double need) { return !limit || *limit >= need; }

// Zero and negative values count as not entered, so an interval of 0 asks for a suggestion.
bool given(const std::optional<double>& value) { return value && *value > 0; }

double descentMinutes(double depth, const PlannerSettings& settings) {
  return depth / settings.descentSpeed;
}

std::string diveText(std::size_t index) { return "Dive " + std::to_string(index + 1); }

}  // namespace

// Minutes allowed at depth once the descent is over. The descent is loaded into the tissues first
// but is not part of the returned time.
NoDecoMinutes diveLimit(const TissueState& state, double depth, const GasMix& gas,
                        const PlannerSettings& settings, const Environment& environment) {
  const TissueState atDepth =
      loadDepthChange(state, 0, depth, settings.descentSpeed, gas, environment);
  return noDecoLimit(atDepth, depth, gas, settings.gfHigh, environment);
}

// The part of the entered duration spent at depth. When the descent counts as bottom time, 30
// minutes at 20 m with 20 m/min leaves 29; a duration shorter than the descent leaves 0.
double timeAtDepth(double duration, double depth, const PlannerSettings& settings) {
  if (!settings.descentIncludedInBottomTime) return duration;
  const double remaining = duration - descentMinutes(depth, settings);
  return remaining > 0 ? remaining : 0;
}

// Tissues at the surface after descent, bottom time and a direct ascent. No stops are made, even
// when the dive is over its limit.
TissueState simulateDive(const TissueState& state, double depth, double duration, const GasMix& gas,
                         const PlannerSettings& settings, const Environment& environment) {
  TissueState next = loadDepthChange(state, 0, depth, settings.descentSpeed, gas, environment);
  const double bottom = timeAtDepth(duration, depth, settings);
  if (bottom > 0) next = loadConstantDepth(next, depth, bottom, gas, environment);
  return loadDepthChange(next, depth, 0, settings.ascentSpeed, gas, environment);
}

// Shortest wait in whole minutes that makes the dive fit without stops. Gives -1 when even fresh
// tissues would not allow it, and 0 when no wait is needed.
int minimumSurfaceInterval(const TissueState& previous, double depth, double duration,
                           const GasMix& gas, const PlannerSettings& settings,
                           const Environment& environment) {
  const double need = timeAtDepth(duration, depth, settings);
  if (!atLeast(diveLimit(createTissueState(environment), depth, gas, settings, environment),
               need)) {
    return -1;
  }
  if (atLeast(diveLimit(previous, depth, gas, settings, environment), need)) return 0;
  int low = 0;
  int high = kMaxIntervalMinutes;
  // Halves the range, relying on the limit growing with rest: `low` is a wait that is too short,
  // and a wait that works becomes `high`. If 47 is the shortest, the middles are 360, 180, 90, 45,
  // 67, 56, 50, 47 and 46, and 47 comes back.
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    const TissueState rested = applySurfaceInterval(previous, mid, environment);
    if (atLeast(diveLimit(rested, depth, gas, settings, environment), need)) {
      high = mid;
    } else {
      low = mid;
    }
  }
  return high;
}

// Searches between 3 m and the gas's own depth limit until the range is half a metre or less.
int maximumDepth(const TissueState& previous, double interval, double duration, const GasMix& gas,
                 const PlannerSettings& settings, const Environment& environment) {
  const TissueState rested = applySurfaceInterval(previous, interval, environment);
  double low = kShallowestDepth;
  double high = gas.mod;
  while (high - low > 0.5) {
    const double mid = (low + high) / 2;
    // The time needed is worked out again for each depth, because a deeper dive may spend more of
    // its duration on the descent.
    if (atLeast(diveLimit(rested, mid, gas, settings, environment),
                timeAtDepth(duration, mid, settings))) {
      low = mid;
    } else {
      high = mid;
    }
  }
  // `low` is the shallower end of the range, so rounding down keeps to the cautious side: 17.8
  // gives 17.
  return saturatingInt(std::floor(low));
}

// Longest duration in the same terms as the entered one: the descent is added back when it counts
// as bottom time. Empty when there is no limit.
NoDecoMinutes maximumTime(const TissueState& previous, double interval, double depth,
                          const GasMix& gas, const PlannerSettings& settings,
                          const Environment& environment) {
  const TissueState rested = applySurfaceInterval(previous, interval, environment);
  const NoDecoMinutes limit = diveLimit(rested, depth, gas, settings, environment);
  if (!limit) return std::nullopt;
  double minutes = *limit;
  if (settings.descentIncludedInBottomTime) minutes += descentMinutes(depth, settings);
  return saturatingInt(std::floor(minutes));
}

// Every rounding goes up, towards a longer wait, and the result is a multiple of 5. With a margin
// of 10 percent and a minimum of 5, a raw 47 would give a margin of 5, then 52, then 55.
int recommendInterval(double raw) {
  const double margin = std::ceil(raw * safetyMargins.surfaceInterval.percent / 100);
  const double padded = raw + std::max(margin, safetyMargins.surfaceInterval.minimum);
  return saturatingInt(std::ceil(padded / 5) * 5);
}

// Takes off the larger of the percentage and the minimum margin, but stays at 3 m or deeper.
int recommendDepth(double raw) {
  const double margin = std::floor(raw * safetyMargins.depth.percent / 100);
  return saturatingInt(
      std::max(kShallowestDepth, std::floor(raw - std::max(margin, safetyMargins.depth.minimum))));
}

// Works like the depth, with 1 minute as the least.
int recommendTime(double raw) {
  const double margin = std::floor(raw * safetyMargins.time.percent / 100);
  return saturatingInt(
      std::max(1.0, std::floor(raw - std::max(margin, safetyMargins.time.minimum))));
}

// The first dive needs both depth and duration; each later one may leave one of interval, depth
// and duration open. The result holds an entry for each dive processed, with suggested values in
// place of the open ones.
SuccessiveDivesAnalysis analyzeSuccessiveDives(const std::vector<SuccessiveDive>& dives,
                                               const std::vector<SurfaceIntervalEntry>& intervals,
                                               const PlannerSettings& settings,
                                               const Environment& environment) {
  SuccessiveDivesAnalysis analysis;
  analysis.gfHighUsed = settings.gfHigh;
  analysis.ndlBasis = {"tissueModel",
                       settings.descentIncludedInBottomTime ? "includedInTime" : "loadedBefore",
                       settings.gfHigh, true, settings.descentSpeed};
  // An empty mode leaves the current one as it is. Adding an error does not end the analysis; the
  // caller decides whether to return.
  const auto fail = [&](std::string mode, std::string error) {
    if (!mode.empty()) analysis.mode = std::move(mode);
    analysis.isFeasible = false;
    analysis.errors.push_back(std::move(error));
  };
  if (dives.empty()) {
    fail("", "No dives specified");
    return analysis;
  }
  if (!given(dives[0].depth) || !given(dives[0].duration)) {
    fail("incomplete", "First dive must have depth and duration specified");
    return analysis;
  }
  if (!(settings.descentSpeed > 0) || !(settings.ascentSpeed > 0)) {
    fail("", "Descent and ascent speeds must be greater than 0");
    return analysis;
  }

  TissueState state = createTissueState(environment);
  // Tissues as the last dive ended, before any rest. The search functions apply the interval
  // themselves, so giving them `state` would count an entered interval twice.
  TissueState previousFinal = state;
  std::vector<std::size_t> intervalSuggestions;  // indexes into analysis.suggestions
  // There is at least one dive here, so the subtraction cannot wrap around.
  analysis.intervals.assign(dives.size() - 1, std::nullopt);

  for (std::size_t n = 0; n < dives.size(); ++n) {
    const SuccessiveDive& dive = dives[n];
    // Entry n - 1 is the interval before dive n. A list that is too short counts as intervals left
    // open.
    const SurfaceIntervalEntry* interval =
        n > 0 && n - 1 < intervals.size() ? &intervals[n - 1] : nullptr;
    const bool intervalGiven = interval && given(interval->minutes);
    const double intervalMinutes = intervalGiven ? *interval->minutes : 0;
    if (intervalGiven) {
      state = applySurfaceInterval(state, intervalMinutes, environment);
      analysis.intervals[n - 1] = intervalMinutes;
    }

    const bool depthGiven = given(dive.depth), durationGiven = given(dive.duration);
    double depth = depthGiven ? *dive.depth : 0;
    double duration = durationGiven ? *dive.duration : 0;

    if (n == 0 || (depthGiven && durationGiven && intervalGiven)) {
      // Verification of the values as entered.
    } else if (depthGiven && durationGiven) {
      const int raw =
          minimumSurfaceInterval(previousFinal, depth, duration, dive.gas, settings, environment);
      if (raw < 0) {
        // The loop goes on: the dive is still checked and simulated without any rest, and its
        // interval stays empty.
        fail("", diveText(n) + " requires decompression even with maximum interval");
      } else {
        const int recommended = recommendInterval(raw);
        analysis.suggestions.push_back({"interval", static_cast<int>(n - 1),
                                        interval ? interval->minutes : std::nullopt, raw,
                                        recommended});
        intervalSuggestions.push_back(analysis.suggestions.size() - 1);
        analysis.mode = "suggest_interval";
        // The recommended wait is applied, not the raw one, so the check below and all later dives
        // rest on the value shown to the diver.
        state = applySurfaceInterval(previousFinal, recommended, environment);
        analysis.intervals[n - 1] = recommended;
      }
    } else if (durationGiven && intervalGiven) {
      const int raw =
          maximumDepth(previousFinal, intervalMinutes, duration, dive.gas, settings, environment);
      depth = recommendDepth(raw);
      analysis.suggestions.push_back({"depth", static_cast<int>(n), dive.depth, raw, depth});
      analysis.mode = "suggest_depth";
    } else if (depthGiven && intervalGiven) {
      const NoDecoMinutes raw =
          maximumTime(previousFinal, intervalMinutes, depth, dive.gas, settings, environment);
      // Without a limit the suggestion carries no value, and the duration stays 0 for the
      // simulation.
      SuccessiveSuggestion suggestion{"time", static_cast<int>(n), dive.duration, std::nullopt,
                                      std::nullopt};
      if (raw) {
        duration = recommendTime(*raw);
        suggestion.rawValue = *raw;
        suggestion.suggestedValue = duration;
      }
      analysis.suggestions.push_back(suggestion);
      analysis.mode = "suggest_time";
    } else {
      // Two open values cannot be settled, and later dives depend on this one, so the analysis
      // stops here.
      fail("incomplete", diveText(n) + " has insufficient parameters");
      return analysis;
    }

    // The check: the limit as entered (descent included when it counts as bottom time).
    const NoDecoMinutes limit = diveLimit(state, depth, dive.gas, settings, environment);
    NoDecoMinutes ndl = limit;
    if (limit && settings.descentIncludedInBottomTime) {
      ndl = saturatingInt(std::floor(*limit + descentMinutes(depth, settings)));
    }
    // Compares time at depth with the unrounded limit; the rounded `ndl` is only for display.
    const bool noDeco = atLeast(limit, timeAtDepth(duration, depth, settings));
    // Must follow the limit check, which needs the tissues from before this dive.
    state = simulateDive(state, depth, duration, dive.gas, settings, environment);
    previousFinal = state;
    analysis.dives.push_back(
        {static_cast<int>(n + 1), depth, duration, dive.gas.name, ndl, duration, noDeco, state});
    if (!noDeco) {
      analysis.isFeasible = false;
      // This branch is reached only when a limit exists, so `ndl` holds a value.
      analysis.warnings.push_back(diveText(n) + " exceeds NDL: " + formatShortest(duration) +
                                  " min requested vs " + std::to_string(ndl.value_or(0)) +
                                  " min available");
    }
  }

  if (settings.gfHigh > kHighGradientFactor && analysis.isFeasible) {
    analysis.warnings.push_back("High GF (" + formatShortest(settings.gfHigh) +
                                "%) produces less conservative results than traditional dive "
                                "tables. Consider using lower GF for recreational diving.");
  }
  // Done after the loop, when the dives on both sides of each interval are settled. An interval's
  // index is that of the dive before it.
  for (const std::size_t index : intervalSuggestions) {
    const SuccessiveSuggestion& suggestion = analysis.suggestions[index];
    const double recommended = suggestion.suggestedValue.value_or(0);
    const auto before = static_cast<std::size_t>(suggestion.index);
    if (recommended < kShortInterval && analysis.dives[before].depth >= kDeepDive &&
        dives[before + 1].depth.value_or(0) >= kDeepDive) {
      analysis.warnings.push_back("Short interval of " + formatShortest(recommended) +
                                  "min between deep dives. Bühlmann algorithm may be more "
                                  "permissive than traditional dive tables. Use conservative GF "
                                  "settings for safety.");
    }
  }
  return analysis;
}

}  // namespace vodozor
