// Successive no-decompression dives: carried tissue loading, limits and suggestions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vodozor/successive_dives.hpp"

namespace vodozor {
namespace {

using Minutes = std::optional<double>;
const Environment kSea{"salt", 0};

// An empty depth or duration marks the value the analysis should suggest. The depth is in metres
// although it borrows the alias for minutes, which is just an optional number.
struct PlannedDive {
  Minutes depth;
  Minutes duration;
  double o2 = 21;
};

struct Sequence {
  std::vector<SuccessiveDive> dives;
  std::vector<SurfaceIntervalEntry> intervals;
};

// Each dive gets the same id, and so does each interval, so the tests can tell them apart by
// position alone.
Sequence sequence(const std::vector<PlannedDive>& planned, const std::vector<Minutes>& intervals) {
  Sequence built;
  for (const PlannedDive& dive : planned) {
    built.dives.push_back({"d", dive.depth, dive.duration, createGasMix(dive.o2, 0, true, false)});
  }
  for (const Minutes& minutes : intervals) built.intervals.push_back({"i", minutes});
  return built;
}

// The defaults stand for the planner's own settings at sea level in salt water. An empty interval
// asks for a suggestion, and a filled one is taken as given.
SuccessiveDivesAnalysis analyze(const std::vector<PlannedDive>& planned,
                                const std::vector<Minutes>& intervals,
                                PlannerSettings settings = {}, Environment environment = kSea) {
  const Sequence s = sequence(planned, intervals);
  return analyzeSuccessiveDives(s.dives, s.intervals, settings, environment);
}

TEST(SuccessiveDives, IntervalSuggestions) {
  struct Case {
    const char* name;
    std::vector<PlannedDive> dives;
    PlannerSettings settings;
    double altitude;
    bool freshWater;
    double raw, recommended;
    // The list may be shorter than the dives, and then just the leading ones are checked: {21}
    // covers the first dive alone.
    std::vector<int> available;  // ndlAvailable per dive; empty: not checked
    bool shortIntervalWarning;
  };
  PlannerSettings descentIncluded;
  descentIncluded.descentIncludedInBottomTime = true;
  // The five pairs fit adding 10 minutes to the raw interval and rounding up to a multiple of 5:
  // 13 becomes 23 and then 25, and 7 becomes 17 and then 20. A raw interval of 0 still yields 10.
  // The altitude row also changes the water to fresh, so it tests both together.
  const std::vector<Case> cases = {
      {"18 m twice", {{18, 20}, {18, 20}}, {}, 0, false, 13, 25, {27, 24}, false},
      {"altitude", {{18, 20}, {18, 20}}, {}, 2000, true, 23, 35, {22, 21}, false},
      {"deep pair", {{20, 15}, {20, 12}}, {}, 0, false, 5, 15, {}, true},
      {"nitrox", {{20, 15, 32}, {20, 20, 32}}, {}, 0, false, 0, 10, {}, true},
      {"descent counted", {{20, 15}, {20, 15}}, descentIncluded, 0, false, 7, 20, {21}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SuccessiveDivesAnalysis a =
        analyze(c.dives, {std::nullopt}, c.settings, {c.freshWater ? "fresh" : "salt", c.altitude});
    EXPECT_EQ(a.mode, "suggest_interval");
    EXPECT_TRUE(a.isFeasible);
    ASSERT_EQ(a.suggestions.size(), 1u);
    EXPECT_EQ(a.suggestions[0].type, "interval");
    EXPECT_EQ(a.suggestions[0].index, 0);
    EXPECT_EQ(a.suggestions[0].rawValue, c.raw);
    EXPECT_EQ(a.suggestions[0].suggestedValue, c.recommended);
    ASSERT_EQ(a.intervals.size(), 1u);
    // The analysis carries on with the rounded recommendation, not the raw minimum, so the limits
    // checked below belong to the longer interval.
    EXPECT_EQ(a.intervals[0], c.recommended);
    for (std::size_t i = 0; i < c.available.size(); ++i) {
      EXPECT_EQ(a.dives[i].ndlAvailable, c.available[i]) << "dive " << i + 1;
    }
    // The cast to int matters, because std::to_string would turn the double 15 into "15.000000"
    // and the texts would differ.
    const std::string warning = "Short interval of " + std::to_string(int(c.recommended)) +
                                "min between deep dives. Bühlmann algorithm may be more permissive "
                                "than traditional dive tables. Use conservative GF settings for "
                                "safety.";
    // The whole list is compared, so a case without the short interval warning must not raise any
    // other warning either.
    EXPECT_EQ(a.warnings, c.shortIntervalWarning ? std::vector<std::string>{warning}
                                                 : std::vector<std::string>{});
  }
}

TEST(SuccessiveDives, VerificationAndExceededLimits) {
  const SuccessiveDivesAnalysis a = analyze({{18, 40}, {18, 40}}, {60.0});
  // With each depth, duration and interval filled in there is nothing to suggest, so the analysis
  // just checks the plan. Exceeded limits show up as warnings and make it infeasible.
  EXPECT_EQ(a.mode, "verify");
  EXPECT_FALSE(a.isFeasible);
  ASSERT_EQ(a.dives.size(), 2u);
  EXPECT_EQ(a.dives[0].ndlAvailable, 27);
  EXPECT_FALSE(a.dives[0].isNoDeco);
  EXPECT_EQ(a.warnings,
            (std::vector<std::string>{"Dive 1 exceeds NDL: 40 min requested vs 27 min available",
                                      "Dive 2 exceeds NDL: 40 min requested vs 27 min available"}));
  EXPECT_TRUE(a.suggestions.empty());
  EXPECT_EQ(a.gfHighUsed, 70);
}

TEST(SuccessiveDives, DepthAndTimeSuggestions) {
  const SuccessiveDivesAnalysis depth = analyze({{18, 40}, {std::nullopt, 30}}, {60.0});
  EXPECT_EQ(depth.mode, "suggest_depth");
  ASSERT_EQ(depth.suggestions.size(), 1u);
  EXPECT_EQ(depth.suggestions[0].type, "depth");
  EXPECT_EQ(depth.suggestions[0].index, 1);
  EXPECT_EQ(depth.suggestions[0].rawValue, 17);
  EXPECT_EQ(depth.suggestions[0].suggestedValue, 15);
  // The suggested 15 m is written into the dive in place of the missing depth, and the limit is
  // worked out for it: 40 minutes, against the 30 requested. The raw 17 m would leave less room.
  EXPECT_EQ(depth.dives[1].depth, 15);
  EXPECT_EQ(depth.dives[1].ndlAvailable, 40);

  const SuccessiveDivesAnalysis time = analyze({{18, 40}, {18, std::nullopt}}, {60.0});
  EXPECT_EQ(time.mode, "suggest_time");
  ASSERT_EQ(time.suggestions.size(), 1u);
  EXPECT_EQ(time.suggestions[0].rawValue, 27);
  EXPECT_EQ(time.suggestions[0].suggestedValue, 23);
  // The dive takes the recommended 23 minutes, which stays under the raw limit of 27 and so counts
  // as a no-decompression dive.
  EXPECT_EQ(time.dives[1].duration, 23);
  EXPECT_TRUE(time.dives[1].isNoDeco);

  // A depth shallow enough to be unlimited has no finite time limit to suggest.
  const SuccessiveDivesAnalysis shallow = analyze({{18, 20}, {4, std::nullopt}}, {60.0});
  // A suggestion is still listed, but with empty values. Empty means no limit here, so code
  // reading these fields must not treat it as 0 minutes.
  ASSERT_EQ(shallow.suggestions.size(), 1u);
  EXPECT_FALSE(shallow.suggestions[0].rawValue.has_value());
  EXPECT_FALSE(shallow.suggestions[0].suggestedValue.has_value());
  EXPECT_FALSE(shallow.dives[1].ndlAvailable.has_value());
  EXPECT_TRUE(shallow.isFeasible);
}

TEST(SuccessiveDives, ErrorsAndHighGradientFactor) {
  const SuccessiveDivesAnalysis deco = analyze({{18, 20}, {40, 20}}, {std::nullopt});
  EXPECT_FALSE(deco.isFeasible);
  EXPECT_EQ(deco.errors,
            std::vector<std::string>{"Dive 2 requires decompression even with maximum interval"});
  EXPECT_EQ(deco.warnings,
            std::vector<std::string>{"Dive 2 exceeds NDL: 20 min requested vs 0 min available"});
  ASSERT_EQ(deco.intervals.size(), 1u);
  // No interval solves this pair, so the entry stays in the list but empty, which keeps the
  // intervals lined up with the gaps between dives.
  EXPECT_FALSE(deco.intervals[0].has_value());

  PlannerSettings gf85;
  gf85.gfHigh = 85;
  const SuccessiveDivesAnalysis high = analyze({{12, 60}, {12, 60}}, {30.0}, gf85);
  EXPECT_TRUE(high.isFeasible);
  // The first dive costs the second 31 minutes of its limit, 122 against 91, yet both stay above
  // the 60 requested. The plan is feasible, and the warning comes from the gradient factor alone.
  EXPECT_EQ(high.dives[0].ndlAvailable, 122);
  EXPECT_EQ(high.dives[1].ndlAvailable, 91);
  EXPECT_EQ(high.warnings, std::vector<std::string>{
                               "High GF (85%) produces less conservative results than traditional "
                               "dive tables. Consider using lower GF for recreational diving."});

  struct Case {
    std::vector<PlannedDive> dives;
    const char* mode;
    const char* error;
  };
  // A negative depth gets the same error as a missing one. In that last row the third dive is
  // complete, so one bad dive is enough to stop the analysis.
  const std::vector<Case> cases = {
      {{}, "verify", "No dives specified"},
      {{{18, std::nullopt}, {18, 20}},
       "incomplete",
       "First dive must have depth and duration specified"},
      {{{18, 20}, {std::nullopt, std::nullopt}},
       "incomplete",
       "Dive 2 has insufficient parameters"},
      {{{18, 20}, {-5, 20}, {18, 20}}, "incomplete", "Dive 2 has insufficient parameters"},
  };
  for (const Case& c : cases) {
    // Two empty intervals are passed for each case, even for those with fewer gaps, so the dive
    // errors must be found without relying on a matching count.
    const SuccessiveDivesAnalysis a = analyze(c.dives, {std::nullopt, std::nullopt});
    EXPECT_FALSE(a.isFeasible);
    EXPECT_EQ(a.mode, c.mode);
    EXPECT_EQ(a.errors, std::vector<std::string>{c.error});
  }
  PlannerSettings stalled;
  stalled.descentSpeed = 0;
  EXPECT_FALSE(analyze({{18, 20}, {18, 20}}, {30.0}, stalled).isFeasible);
  // A descent that never ends leaves no time at depth; the limits stay whole numbers.
  PlannerSettings crawling;
  // The descent would take 18 / 1e-300 minutes, about 1.8e301. That is a finite double but far
  // beyond the range of an int, so it can't be converted to whole minutes as it stands.
  crawling.descentSpeed = 1e-300;
  crawling.descentIncludedInBottomTime = true;
  const SuccessiveDivesAnalysis slow = analyze({{18, 20}, {18, std::nullopt}}, {30.0}, crawling);
  ASSERT_EQ(slow.suggestions.size(), 1u);
  EXPECT_TRUE(slow.suggestions[0].rawValue.has_value());
}

TEST(SuccessiveDives, Recommendations) {
  struct Case {
    int (*recommend)(double);
    double raw;
    int expected;
  };
  // The recommendations lean to the cautious side, with intervals going up and depths and times
  // going down. The margin grows for long intervals, since 100 becomes 115 and not 110. Small
  // inputs keep a usable result: a depth of 4 gives 3, and a time of 2 gives 1.
  const std::vector<Case> cases = {
      {recommendInterval, 37, 50}, {recommendInterval, 100, 115}, {recommendInterval, 0, 10},
      {recommendDepth, 27.9, 25},  {recommendDepth, 15, 13},      {recommendDepth, 4, 3},
      {recommendTime, 27, 23},     {recommendTime, 10, 7},        {recommendTime, 2, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.recommend(c.raw), c.expected) << c.raw;
}

}  // namespace
}  // namespace vodozor
