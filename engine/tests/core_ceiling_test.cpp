// ZH-L16C tissue model: loading, surface intervals, ceilings, stop grid, stop times and the
// no-decompression limit.
#include <gtest/gtest.h>

#include <cmath>

#include "vodozor/ceiling.hpp"

namespace vodozor {
namespace {

// Exercises the decompression model bottom up: tissue pressures first, then the ceilings derived
// from them, then stop times and no-decompression limits built on both. Most tests start from a
// surface-saturated state or from one shared exposure of 20 minutes at 40 m on air. The loading
// functions return a new state instead of changing the one passed in, so states can be chained and
// compared with their predecessors. Reference values are checked within half a unit of their last
// digit, while cases that must change nothing are compared exactly.
const Environment kSeaSalt{};
const Environment kAltitudeFresh{"fresh", 2000};

GasMix air() { return createGasMix(21, 0, true, false); }

// Twenty minutes at 40 m on air from saturation, no descent.
TissueState fortyMetreExposure() { return loadConstantDepth(createTissueState(), 40, 20, air()); }

TEST(TissueState, SaturatedWithAirAtTheSurface) {
  // The nitrogen pressure is its 0.79 share of the surface pressure less water vapour: 0.79 × (1 −
  // 0.0627) = 0.740467 at sea level. At 2000 m the air is thinner, so saturation is lower.
  for (const auto& [environment, n2] :
       {std::pair{kSeaSalt, 0.740467}, std::pair{kAltitudeFresh, 0.574834}}) {
    const TissueState state = createTissueState(environment);
    for (int i = 0; i < kCompartments; ++i) {
      EXPECT_NEAR(state.n2[i], n2, 5e-7);
      EXPECT_EQ(state.he[i], 0);
    }
  }
}

TEST(Loading, ConstantDepthAndDescentMatchKnownPressures) {
  const TissueState bottom = fortyMetreExposure();
  // Twenty minutes are four half-times of the fastest compartment, leaving 1/16 of the gap to the
  // inspired 3.9005 bar: 3.9005 − 3.1600 / 16 = 3.7030. The slowest compartment has barely moved
  // from 0.7405.
  EXPECT_NEAR(bottom.n2[0], 3.7030, 5e-5);
  EXPECT_NEAR(bottom.n2[15], 0.8087, 5e-5);
  const TissueState descent = loadDepthChange(createTissueState(), 0, 40, 18, air());
  EXPECT_NEAR(descent.n2[0], 1.18085, 5e-6);
  EXPECT_NEAR(descent.n2[15], 0.74430, 5e-6);
  // The sign of the rate is ignored.
  EXPECT_EQ(loadDepthChange(createTissueState(), 0, 40, -18, air()).n2, descent.n2);
}

TEST(Loading, NoTimeLeavesTheStateUnchanged) {
  // A loaded state is used so that any accidental loading or off-gassing would show. Zero and
  // negative minutes both count as no time, and so does a depth change from 12 m to 12 m.
  const TissueState state = fortyMetreExposure();
  EXPECT_EQ(loadConstantDepth(state, 30, 0, air()).n2, state.n2);
  EXPECT_EQ(loadConstantDepth(state, 30, -5, air()).n2, state.n2);
  EXPECT_EQ(loadDepthChange(state, 12, 12, 9, air()).n2, state.n2);
  EXPECT_EQ(applySurfaceInterval(state, 0).n2, state.n2);
}

TEST(Loading, HeliumLoadsAndWashesOut) {
  const GasMix trimix = createGasMix(18, 45, true, false);
  const TissueState loaded = loadConstantDepth(createTissueState(), 60, 30, trimix);
  EXPECT_GT(loaded.he[0], 2.0);
  const TissueState rested = applySurfaceInterval(loaded, 600);
  for (int i = 0; i < kCompartments; ++i) EXPECT_LT(rested.he[i], loaded.he[i]);
  EXPECT_LT(rested.he[0], 1e-6);
}

TEST(SurfaceInterval, OffGasesFastCompartmentsFirst) {
  const TissueState rested = applySurfaceInterval(fortyMetreExposure(), 60);
  // After an hour the fastest compartment is almost back at its saturation value of 0.7405, while
  // the slowest has only fallen from 0.8087 to 0.8044.
  EXPECT_NEAR(rested.n2[0], 0.7412, 5e-5);
  EXPECT_NEAR(rested.n2[15], 0.8044, 5e-5);
}

TEST(Ceiling, GradientFactorsAndFirstStop) {
  const TissueState state = fortyMetreExposure();
  // The lower gradient factor allows less supersaturation and so gives the deeper ceiling. The
  // first stop is that ceiling rounded up to the 3 m grid: 17.08 becomes 18.
  EXPECT_NEAR(ceilingDepth(state, 30), 17.08, 5e-3);
  EXPECT_NEAR(ceilingDepth(state, 70), 9.22, 5e-3);
  EXPECT_EQ(firstStopDepth(state, 30, 3), 18);
  EXPECT_FALSE(isNoDeco(state, 70));
  const TissueState fresh = createTissueState();
  for (int gf = 10; gf <= 100; gf += 5) {
    EXPECT_EQ(ceilingDepth(fresh, gf), 0) << gf;
    EXPECT_TRUE(isNoDeco(fresh, gf));
    EXPECT_EQ(firstStopDepth(fresh, gf, 3), 0);
  }
}

TEST(GradientFactorAtDepth, InterpolatesFromFirstStopToSurface) {
  // The factor runs in a straight line from 30 at the first stop to 70 at the surface: at 3 m with
  // a first stop of 12 m it is 70 − 40 × 3 / 12 = 60. Below the first stop it stays at 30. A first
  // stop of 0 also gives 30, which avoids dividing by zero.
  const struct {
    double depth, firstStop, expected;
  } cases[] = {{6, 12, 50},  {12, 12, 30}, {3, 12, 60}, {0, 12, 70},
               {15, 12, 30}, {5, 0, 30},   {0, 0, 30}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(gradientFactorAtDepth(c.depth, c.firstStop, 30, 70), c.expected)
        << c.depth << "/" << c.firstStop;
  }
}

TEST(StopDepths, GridFromTheFirstStop) {
  // The end depth is included only when it falls on the grid: going from 12 to 4 ends at 6,
  // because 3 would be shallower than asked. A start shallower than the end gives an empty list.
  const struct {
    double from, to, step;
    std::vector<double> expected;
  } cases[] = {
      {12, 3, 3, {12, 9, 6, 3}},
      {12, 4, 3, {12, 9, 6}},
      {3, 6, 3, {}},
      {6, 6, 3, {6}},
      {12, 3, 0, {}},   // no step: refused, not endless
      {12, 3, -3, {}},  // negative step: refused
      {1e9, 0, 3, {}},  // absurdly long grid: refused
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stopDepths(c.from, c.to, c.step), c.expected)
        << c.from << " " << c.to << " " << c.step;
  }
}

TEST(StopTimeToClear, HalfMinuteStepsCappedAt999) {
  const TissueState state = fortyMetreExposure();
  const GasMix gas = air();
  EXPECT_EQ(stopTimeToClear(state, 18, 18, gas, 30), 0);  // ceiling 17.08 m: already clear
  // Breathing air at 9 m can never bring every compartment under a surface ceiling at GF 30.
  EXPECT_EQ(stopTimeToClear(state, 9, 0, gas, 30), kMaxStopMinutes);
  // A real stop: the smallest multiple of 0.5 minutes after which the ceiling is at the next stop.
  const double minutes = stopTimeToClear(state, 6, 3, gas, 70);
  EXPECT_GT(minutes, 0);
  EXPECT_LT(minutes, kMaxStopMinutes);
  // Doubling a multiple of 0.5 gives a whole number, so this checks the step size. The next two
  // lines check that the time is long enough and that half a minute less is not.
  EXPECT_EQ(minutes * 2, std::floor(minutes * 2));
  EXPECT_LE(ceilingDepth(loadConstantDepth(state, 6, minutes, gas), 70), 3);
  EXPECT_GT(ceilingDepth(loadConstantDepth(state, 6, minutes - 0.5, gas), 70), 3);
}

TEST(NoDecoLimit, AirAfterDescentAtSeaLevel) {
  const struct {
    double depth;
    int gf70, gf85, gf100;
  } cases[] = {{30, 7, 11, 15}, {18, 27, 42, 58}, {12, 83, 122, 178}, {40, 3, 5, 7}};
  const GasMix gas = air();
  for (const auto& c : cases) {
    // The descent is loaded first, so the limits count from arrival at depth and the gas taken up
    // on the way shortens them.
    const TissueState start = loadDepthChange(createTissueState(), 0, c.depth, 18, gas);
    EXPECT_EQ(noDecoLimit(start, c.depth, gas, 70), c.gf70) << c.depth;
    EXPECT_EQ(noDecoLimit(start, c.depth, gas, 85), c.gf85) << c.depth;
    EXPECT_EQ(noDecoLimit(start, c.depth, gas, 100), c.gf100) << c.depth;
  }
}

TEST(NoDecoLimit, AltitudeAndFreshWaterShortenIt) {
  const GasMix gas = air();
  const TissueState start =
      loadDepthChange(createTissueState(kAltitudeFresh), 0, 18, 18, gas, kAltitudeFresh);
  // The same dive at sea level in salt water allows 27 minutes. The environment has to go to all
  // three calls, or the tissues and the limit would assume different surface pressures.
  EXPECT_EQ(noDecoLimit(start, 18, gas, 70, kAltitudeFresh), 22);
}

TEST(NoDecoLimit, UnlimitedAndAlreadyInDeco) {
  const GasMix gas = air();
  EXPECT_EQ(noDecoLimit(createTissueState(), 3, gas, 70), std::nullopt);
  EXPECT_EQ(noDecoLimit(createTissueState(), 6, gas, 100), std::nullopt);
  // Zero means the diver already needs stops, which is distinct from the nullopt above, where no
  // time at that depth would ever require one.
  EXPECT_EQ(noDecoLimit(fortyMetreExposure(), 40, gas, 70), 0);
}

}  // namespace
}  // namespace vodozor
