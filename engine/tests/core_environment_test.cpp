// Pressure model, unit conversions and the shared rounding/number-text rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vodozor/conversions.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor {
namespace {

// The quiet NaN stands for unusable input: surfacePressure answers 1.0 for it and saturatingInt
// answers 0, so neither passes it on.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(SurfacePressure, FollowsAltitude) {
  struct Case {
    double altitude;
    double expected;
    double tolerance;
  };
  // A tolerance of 0 turns EXPECT_NEAR into an exact comparison, so zero, negative and NaN
  // altitudes must give 1.0 to the last bit. The heights above sea level are compared to four
  // decimals.
  const Case cases[] = {
      {0, 1.0, 0},          {-50, 1.0, 0},        {kNaN, 1.0, 0},
      {1000, 0.8890, 5e-5}, {2000, 0.7903, 5e-5}, {4000, 0.6246, 5e-5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(surfacePressure(c.altitude), c.expected, c.tolerance) << c.altitude;
  }
}

TEST(WaterPressureFactor, SaltOnlyForSalt) {
  EXPECT_EQ(waterPressureFactor("salt"), 0.1);
  EXPECT_EQ(waterPressureFactor("fresh"), 0.0975);
  // Text that is not recognised falls back to the fresh water factor instead of failing.
  EXPECT_EQ(waterPressureFactor("brackish"), 0.0975);
  EXPECT_EQ(waterPressureFactor(""), 0.0975);
  // A default environment is salt water at sea level.
  EXPECT_EQ(waterPressureFactor(Environment{}), 0.1);
  EXPECT_EQ(surfacePressure(Environment{}), 1.0);
}

TEST(DepthPressure, ConvertsBothWays) {
  EXPECT_EQ(depthToPressure(10), 2.0);
  // 1.0 bar at the surface plus 10 m × 0.0975 gives 1.975.
  EXPECT_DOUBLE_EQ(depthToPressure(10, 1.0, kFreshWaterFactor), 1.975);
  EXPECT_EQ(pressureToDepth(1.0), 0);
  EXPECT_NEAR(pressureToDepth(0.9), -1, 1e-12);  // not clamped: callers clamp
  // The way back needs the same surface pressure and factor as the way down: 0.79 + 37.5 × 0.0975
  // = 4.44625, and (4.44625 − 0.79) / 0.0975 = 37.5.
  EXPECT_NEAR(pressureToDepth(depthToPressure(37.5, 0.79, 0.0975), 0.79, 0.0975), 37.5, 1e-12);
}

TEST(InspiredInertPressure, SubtractsWaterVapour) {
  // Water vapour comes off the ambient pressure before the gas fraction is applied: 0.79 × (1.0 −
  // 0.0627) = 0.740467.
  EXPECT_DOUBLE_EQ(inspiredInertPressure(0.79, 1.0), 0.740467);
  EXPECT_NEAR(inspiredInertPressure(0.79, surfacePressure(2000)), 0.5748, 5e-5);
}

TEST(Conversions, AreInverseAndUseTheFixedFactors) {
  EXPECT_DOUBLE_EQ(conversions::metersToFeet(10), 32.8084);
  EXPECT_DOUBLE_EQ(conversions::barToPsi(200), 2900.76);
  for (const double value : {0.0, 1.0, 33.3, 200.0, 4000.0}) {
    EXPECT_NEAR(conversions::feetToMeters(conversions::metersToFeet(value)), value, 1e-9);
    EXPECT_NEAR(conversions::psiToBar(conversions::barToPsi(value)), value, 1e-9);
  }
}

TEST(Numeric, RoundHalfUpGoesTowardsPositiveInfinity) {
  // Ties go up, not away from zero: −2.5 becomes −2 and −0.5 becomes 0, where std::round would
  // give −3 and −1.
  const std::pair<double, double> cases[] = {{2.5, 3},  {-2.5, -2}, {-1.77, -2},
                                             {0.49, 0}, {23.5, 24}, {-0.5, 0}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(roundHalfUp(value), expected) << value;
}

TEST(Numeric, SaturatingIntNeverOverflows) {
  EXPECT_EQ(saturatingInt(kInf), std::numeric_limits<int>::max());
  // Converting a double outside the int range is undefined in C++, so such values must be clamped
  // before the cast. Values in range lose their fraction towards zero, hence −7.9 gives −7 and not
  // −8.
  EXPECT_EQ(saturatingInt(-kInf), std::numeric_limits<int>::min());
  EXPECT_EQ(saturatingInt(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(saturatingInt(kNaN), 0);
  EXPECT_EQ(saturatingInt(-7.9), -7);
}

TEST(Numeric, TextForms) {
  // The shortest form keeps as many digits as are needed to read the same double back, which is
  // why 0.1 + 0.2 shows all 17. Negative zero loses its sign.
  const std::pair<double, const char*> shortest[] = {{32.5, "32.5"},
                                                     {1.4, "1.4"},
                                                     {21, "21"},
                                                     {10, "10"},
                                                     {100, "100"},
                                                     {-0.0, "0"},
                                                     {0.1 + 0.2, "0.30000000000000004"},
                                                     {1e-7, "1e-07"},
                                                     {0.000123, "0.000123"}};
  for (const auto& [value, text] : shortest) EXPECT_EQ(formatShortest(value), text);
  // 0.125 is exact in binary and therefore a true tie; it goes up to 0.13, where printf's usual
  // round-to-even gives 0.12.
  const std::pair<double, const char*> fixed[] = {
      {3, "3.00"}, {1.376, "1.38"}, {1.408, "1.41"}, {0.125, "0.13"}, {0.0525, "0.05"}};
  for (const auto& [value, text] : fixed) EXPECT_EQ(formatMessageFixed(value, 2), text) << value;
}

}  // namespace
}  // namespace vodozor
