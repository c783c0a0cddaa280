// The stand-alone no-decompression-limit estimate against its reference table.
#include <gtest/gtest.h>

#include <vector>

#include "vodozor/ndl_tool.hpp"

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
