// Properties every generated open-circuit plan keeps: a contiguous schedule from the surface back
// to the surface, final-ascent stop times that never get shorter, no ascent deeper than the diver
// already is, and finite figures throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plan_test_support.hpp"
#include "vodozor/dive_planner.hpp"

namespace vodozor {
namespace {

using namespace vodozor::testing;

// Deterministic draws from a fixed-seed engine (no library distributions, whose output may vary).
class Draw {
 public:
  explicit Draw(std::uint32_t seed) : engine_(seed) {}
  double between(double low, double high) {
    return low + (high - low) * (engine_() / 4294967296.0);
  }
  int whole(int low, int high) { return low + static_cast<int>(engine_() % (high - low + 1)); }
  bool chance(double p) { return between(0, 1) < p; }

 private:
  std::mt19937 engine_;
};

DivePlanInput generatedDive(Draw& draw) {
  const double depth = draw.whole(5, 75);
  // A bottom gas that is safe at the depth: air, a nitrox or a trimix.
  GasMix bottom = bottomGas(21, 0, "Air");
  if (depth > 50) {
    bottom = bottomGas(18, 45, "Tx18/45");
  } else if (depth <= 30 && draw.chance(0.4)) {
    bottom = bottomGas(32, 0, "EAN32");
  }
  std::vector<Tank> tanks{tank(bottom, draw.chance(0.5) ? 24 : 12, 232)};
  if (draw.chance(0.5)) tanks.push_back(ean50Stage());
  if (draw.chance(0.4)) tanks.push_back(oxygenStage());
  if (draw.chance(0.2)) tanks.push_back(tank(decoGas(32, 0, "EAN32"), 11, 200));

  DivePlanInput input = dive(depth, draw.whole(1, 60), tanks);
  PlannerSettings& s = input.diverProfile;
  s.gfLow = draw.whole(20, 60);
  s.gfHigh = draw.whole(static_cast<int>(s.gfLow), 95);
  s.lastStopDepth = draw.chance(0.7) ? 3 : 6;
  s.roundStopsToMinutes = draw.chance(0.7);
  s.gasSwitchDuration = draw.whole(0, 2);
  s.switchDecoGasOnMod = draw.chance(0.7);
  s.switchDecoGasAtFirstStop = !s.switchDecoGasOnMod && draw.chance(0.5);
  s.descentIncludedInBottomTime = draw.chance(0.2);
  if (draw.chance(0.2)) input.environment = {draw.chance(0.5) ? "fresh" : "salt", 1500};

  if (draw.chance(0.4)) {
    const int count = draw.whole(2, 3);
    double total = 0;
    for (int i = 0; i < count; ++i) {
      const double levelDepth = i == 0 ? depth : draw.whole(3, static_cast<int>(depth));
      std::optional<std::string> gasId;
      if (i > 0 && tanks.size() > 1 && draw.chance(0.5)) {
        gasId = tanks[draw.whole(0, static_cast<int>(tanks.size()) - 1)].gas.id;
      }
      const double minutes = draw.whole(1, 30);
      input.levels.push_back(level(levelDepth, minutes, i, gasId));
      total += minutes;
    }
    input.bottomTime = total;
  }
  return input;
}

bool finite(const DivePlanResult& plan) {
  bool ok = std::isfinite(plan.totalDecoTime) && std::isfinite(plan.maxPpo2) &&
            std::isfinite(plan.maxBottomPpo2) && std::isfinite(plan.maxDecoPpo2) &&
            std::isfinite(plan.maxGasDensity);
  for (const auto& s : plan.segments) {
    ok = ok && std::isfinite(s.startTime) && std::isfinite(s.endTime) &&
         std::isfinite(s.startDepth) && std::isfinite(s.endDepth) && std::isfinite(s.gasConsumed) &&
         std::isfinite(s.avgDepth);
  }
  for (const auto& p : plan.profilePoints) {
    ok = ok && std::isfinite(p.time) && std::isfinite(p.depth) && std::isfinite(p.ceilingDepth);
  }
  for (const auto& d : plan.decoStops)
    ok = ok && std::isfinite(d.duration) && std::isfinite(d.runTime);
  return ok;
}

TEST(GeneratedDives, KeepTheScheduleInvariants) {
  int planned = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    Draw draw(seed);
    const DivePlanInput input = generatedDive(draw);
    const DivePlanResult plan = calculateDivePlan(input);
    SCOPED_TRACE("seed " + std::to_string(seed) + ": " + segmentsText(plan));
    ASSERT_TRUE(finite(plan));
    if (plan.segments.empty()) {
      EXPECT_FALSE(plan.isValid);
      continue;
    }
    ++planned;
    // Contiguous from the surface at time 0 back to the surface.
    EXPECT_EQ(plan.segments.front().startTime, 0);
    EXPECT_EQ(plan.segments.front().startDepth, 0);
    for (std::size_t i = 1; i < plan.segments.size(); ++i) {
      EXPECT_NEAR(plan.segments[i].startTime, plan.segments[i - 1].endTime, 1e-9);
      EXPECT_NEAR(plan.segments[i].startDepth, plan.segments[i - 1].endDepth, 1e-9);
      EXPECT_GE(plan.segments[i].endTime, plan.segments[i].startTime);
      // No stop or ascent ever takes the diver deeper (a stop below the diver would also break
      // the contiguity above).
      if (plan.segments[i].type != "descent") {
        EXPECT_LE(plan.segments[i].endDepth, plan.segments[i].startDepth);
      }
    }
    if (plan.errors.empty() || plan.errors.front().code != "DECO_GAS_PPO2_EXCEEDED") {
      EXPECT_EQ(plan.segments.back().endDepth, 0);
      EXPECT_EQ(plan.totalRuntime, static_cast<int>(std::ceil(plan.segments.back().endTime)));
    }
    // After the last level the diver only goes up, and final stops never get shorter.
    std::size_t lastBottom = 0;
    for (std::size_t i = 0; i < plan.segments.size(); ++i) {
      if (plan.segments[i].type == "bottom") lastBottom = i;
    }
    const double ascentStart = plan.segments[lastBottom].endTime;
    double depth = plan.segments[lastBottom].endDepth;
    for (std::size_t i = lastBottom + 1; i < plan.segments.size(); ++i) {
      EXPECT_LE(plan.segments[i].endDepth, depth + 1e-9);
      depth = plan.segments[i].endDepth;
    }
    double previous = 0;
    for (const auto& stop : plan.decoStops) {
      if (stop.runTime < ascentStart) continue;
      EXPECT_GE(stop.duration, previous);
      EXPECT_GE(stop.duration, 1);
      EXPECT_LE(stop.duration, kMaxStopMinutes);
      previous = stop.duration;
    }
    // Chart samples run forward in time.
    for (std::size_t i = 1; i < plan.profilePoints.size(); ++i) {
      EXPECT_GE(plan.profilePoints[i].time, plan.profilePoints[i - 1].time - 1e-9);
    }
  }
  EXPECT_GT(planned, 250);
}

}  // namespace
}  // namespace vodozor
