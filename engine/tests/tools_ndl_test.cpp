// The stand-alone no-decompression-limit estimate against its reference table.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "vodozor/calculators.hpp"
#include "vodozor/ceiling.hpp"
#include "vodozor/ndl_tool.hpp"
#include "vodozor/successive_dives.hpp"

namespace vodozor {
namespace {

TEST(NoDecoLimitEstimate, AirAndEan32AtThreeGfHighs) {
  struct Case {
    double o2, depth;
    int gf70, gf85, gf100;
  };
  const std::vector<Case> cases = {
      {21, 10, 158, 259, 401}, {21, 12, 83, 138, 208}, {21, 18, 25, 39, 58}, {21, 20, 19, 29, 42},
      {21, 30, 8, 11, 15},     {21, 40, 4, 6, 8},      {21, 50, 3, 4, 5},    {32, 18, 52, 84, 126},
      {32, 30, 13, 18, 26},    {32, 40, 6, 9, 13},
  };
  for (const Case& c : cases) {
    const int expected[] = {c.gf70, c.gf85, c.gf100};
    const double gfs[] = {70, 85, 100};
    for (int i = 0; i < 3; ++i) {
      const NoDecoEstimate estimate = estimateNoDecoLimit(c.depth, gfs[i], c.o2);
      ASSERT_TRUE(estimate.hasResult);
      ASSERT_FALSE(estimate.unlimited);
      EXPECT_EQ(estimate.minutes, expected[i]) << c.o2 << "% at " << c.depth << " m, GF " << gfs[i];
    }
  }
}

TEST(NoDecoLimitEstimate, AltitudeUnlimitedAndNoResult) {
  EXPECT_EQ(estimateNoDecoLimit(30, 85, 21, {"fresh", 2000}).minutes, 9);
  EXPECT_EQ(estimateNoDecoLimit(30, 85, 21, {"salt", 2000}).minutes, 9);
  EXPECT_EQ(estimateNoDecoLimit(9, 85, 21).minutes, 388);
  EXPECT_TRUE(estimateNoDecoLimit(5, 85, 21).unlimited);
  for (double depth : {3.0, 30.0, 60.0}) {
    EXPECT_TRUE(estimateNoDecoLimit(depth, 85, 100).unlimited) << depth;
  }
  for (double depth : {0.0, -5.0}) {
    EXPECT_FALSE(estimateNoDecoLimit(depth, 85, 21).hasResult) << depth;
  }
}

}  // namespace
}  // namespace vodozor

namespace vodozor {
namespace {

// The gradient-factor tool and the successive-dives tool give different limits for the same dive;
// each says what it assumes. Air at 30 m, GF High 70 (GF Low plays no part in either): 8 minutes
// in the tool, 8 in the tissue model without a descent, 7 once the descent at 18 m/min is loaded
// first (the successive-dives figure): the descent alone makes the difference there.
TEST(NoDecoLimitAssumptions, EachToolStatesItsBasis) {
  const GasMix air = createGasMix(21, 0, true, false);
  const PlannerSettings settings;  // GF 30/70, descent 18 m/min
  const NoDecoEstimate tool = estimateNoDecoLimit(30, settings.gfHigh, 21);
  EXPECT_EQ(tool.minutes, 8);
  EXPECT_EQ(noDecoLimit(createTissueState(), 30, air, settings.gfHigh), NoDecoMinutes{8});
  EXPECT_EQ(diveLimit(createTissueState(), 30, air, settings), NoDecoMinutes{7});

  EXPECT_EQ(tool.basis.model, "closedForm");
  EXPECT_EQ(tool.basis.descent, "notCounted");
  EXPECT_FALSE(tool.basis.waterVapour);
  EXPECT_EQ(tool.basis.gradientFactor, 70);
  EXPECT_FALSE(tool.basis.descentSpeed);

  struct Case {
    bool descentIncluded;
    const char* descent;
  };
  for (const Case& c : {Case{false, "loadedBefore"}, Case{true, "includedInTime"}}) {
    PlannerSettings s = settings;
    s.descentIncludedInBottomTime = c.descentIncluded;
    const SuccessiveDive first{"a", 30, 7, air};
    const SuccessiveDive second{"b", 30, 7, air};
    const auto analysis = analyzeSuccessiveDives({first, second}, {{"i", 60}}, s);
    EXPECT_EQ(analysis.ndlBasis.model, "tissueModel");
    EXPECT_EQ(analysis.ndlBasis.descent, c.descent);
    EXPECT_TRUE(analysis.ndlBasis.waterVapour);
    EXPECT_EQ(analysis.ndlBasis.gradientFactor, 70);
    EXPECT_EQ(analysis.ndlBasis.descentSpeed, std::optional<double>(18));
    // With the descent counted in the time, the first dive's figure grows by its minutes.
    ASSERT_FALSE(analysis.dives.empty());
    EXPECT_EQ(analysis.dives.front().ndlAvailable, NoDecoMinutes{c.descentIncluded ? 8 : 7});
  }
}

// END: the calculator's two rules and the planner's are the same two functions.
TEST(EquivalentNarcoticDepth, OxygenNarcoticOrNot) {
  const GasMix trimix = createGasMix(18, 45, true, false);
  EXPECT_DOUBLE_EQ(endOxygenNarcotic(60, 0.45), 28.5);
  EXPECT_NEAR(endNitrogenNarcotic(60, 0.37), 22.78, 0.005);
  EXPECT_EQ(equivalentNarcoticDepth(60, trimix), 23);
  EXPECT_DOUBLE_EQ(calculateEnd(60, "meters", 18, 45, true).meters, 28.5);
  EXPECT_NEAR(calculateEnd(60, "meters", 18, 45, false).meters, 22.78, 0.005);
}

}  // namespace
}  // namespace vodozor
