// Plan inputs the engine refuses: the planner's own checks, and every figure it cannot compute
// with. A refused plan is invalid, carries its errors and no schedule, and never throws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "plan_test_support.hpp"
#include "vodozor/dive_planner.hpp"

namespace vodozor {
namespace {

using namespace vodozor::testing;

// Feeds calculateDivePlan inputs it must refuse and checks the error codes, the message wording
// and that no schedule comes back. The first tests cover the basic requirements and the
// breathability of the bottom gas; the large table then takes one sound dive and spoils a single
// figure per case, with NaN, infinity, zero, negative or merely huge values. The last test checks
// which inputs are handed on to the rebreather planner.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The checks do not stop at the first failure: a default input collects four errors, and their
// order is part of the expectation.
TEST(Validation, EmptyInputGivesTheFourBasicErrors) {
  DivePlanInput input;
  const DivePlanResult plan = calculateDivePlan(input);
  EXPECT_FALSE(plan.isValid);
  EXPECT_EQ(codes(plan.errors), "INVALID_DEPTH INVALID_TIME NO_TANKS NO_BOTTOM_GAS");
  std::vector<std::string> messages;
  for (const auto& e : plan.errors) messages.push_back(e.message);
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "Maximum depth must be greater than 0", "Bottom time must be greater than 0",
                "At least one tank is required", "At least one tank must contain bottom gas"}));
  EXPECT_TRUE(plan.segments.empty());
  EXPECT_FALSE(plan.emergencyAnalysis);
}

TEST(Validation, UnsafeBottomGas) {
  struct Case {
    GasMix gas;
    double depth;
    std::string message;
    std::string details;
  };
  const std::vector<Case> cases{
      {bottomGas(32, 0, "EAN32"), 40, "Bottom gas EAN32 is not safe at 40m",
       "Oxygen toxicity risk: PPO2 = 1.60 bar (> 1.4)"},
      {bottomGas(10, 70, "Tx10/70"), 5, "Bottom gas Tx10/70 is not safe at 5m",
       "Hypoxia risk: PPO2 = 0.15 bar (< 0.18)"},
      {bottomGas(50, 0, "EAN50"), 30, "Bottom gas EAN50 is not safe at 30m",
       "Oxygen toxicity risk: PPO2 = 2.00 bar (> 1.4); DANGER: PPO2 = 2.00 bar exceeds safe "
       "limits!"},
  };
  for (const auto& c : cases) {
    const DivePlanResult plan = calculateDivePlan(dive(c.depth, 20, {tank(c.gas, 24, 232)}));
    EXPECT_FALSE(plan.isValid);
    ASSERT_EQ(codes(plan.errors), "UNSAFE_BOTTOM_GAS");
    EXPECT_EQ(plan.errors[0].message, c.message);
    EXPECT_EQ(plan.errors[0].details, c.details);
  }
}

TEST(Validation, FiguresTheEngineCannotUse) {
  struct Case {
    std::string name;
    std::function<void(DivePlanInput&)> spoil;
    std::string code;
  };
  // Takes a pointer to a member, so a case can name any double field of the settings. Field and
  // value are captured by copy because the returned function runs later, in the loop below.
  const auto setting = [](double PlannerSettings::*field, double value) {
    return [field, value](DivePlanInput& in) { in.diverProfile.*field = value; };
  };
  // NaN makes ordinary comparisons false, so a check such as depth <= 0 would let it through; it
  // needs its own cases. The 1e300 entries are finite and positive, which shows that an upper
  // bound is needed as well as a finiteness check. Infinite depth counts as too deep, NaN depth as
  // invalid.
  const std::vector<Case> cases{
      {"NaN depth", [](auto& in) { in.maxDepth = kNaN; }, "INVALID_DEPTH"},
      {"infinite depth", [](auto& in) { in.maxDepth = kInf; }, "DEPTH_TOO_DEEP"},
      {"absurd depth", [](auto& in) { in.maxDepth = 400; }, "DEPTH_TOO_DEEP"},
      {"absurd speed", setting(&PlannerSettings::ascentSpeed, 1e300), "INVALID_SETTING"},
      {"absurd tank", [](auto& in) { in.tanks[0].volume = 1e300; }, "INVALID_TANK"},
      {"absurd tissue pressure",
       [](auto& in) {
         in.previousDiveTissues = createTissueState();
         // Helium and nitrogen are held per compartment. This case spoils the first helium value
         // and a later one spoils the fourth nitrogen value, so a check of one gas or of the first
         // compartment alone would not do.
         in.previousDiveTissues->he[0] = 1e300;
       },
       "INVALID_TISSUE_STATE"},
      {"NaN time", [](auto& in) { in.bottomTime = kNaN; }, "INVALID_TIME"},
      {"a billion minutes", [](auto& in) { in.bottomTime = 1e9; }, "TIME_TOO_LONG"},
      {"zero descent speed", setting(&PlannerSettings::descentSpeed, 0), "INVALID_SETTING"},
      {"negative ascent speed", setting(&PlannerSettings::ascentSpeed, -9), "INVALID_SETTING"},
      {"NaN stop ascent speed", setting(&PlannerSettings::ascentSpeedBetweenDecoStops, kNaN),
       "INVALID_SETTING"},
      {"zero stop interval", setting(&PlannerSettings::decoStopsDistance, 0), "INVALID_SETTING"},
      {"tiny stop interval", setting(&PlannerSettings::decoStopsDistance, 0.001),
       "INVALID_SETTING"},
      {"zero last stop", setting(&PlannerSettings::lastStopDepth, 0), "INVALID_SETTING"},
      {"infinite SAC", setting(&PlannerSettings::sacRate, kInf), "INVALID_SETTING"},
      {"zero deco SAC", setting(&PlannerSettings::decoSacRate, 0), "INVALID_SETTING"},
      {"zero GF Low", setting(&PlannerSettings::gfLow, 0), "INVALID_SETTING"},
      {"NaN GF High", setting(&PlannerSettings::gfHigh, kNaN), "INVALID_SETTING"},
      {"zero deco ppO2", setting(&PlannerSettings::decoPpo2, 0), "INVALID_SETTING"},
      {"negative switch time", setting(&PlannerSettings::gasSwitchDuration, -1), "INVALID_SETTING"},
      {"zero stress factor", setting(&PlannerSettings::emergencyStressFactor, 0),
       "INVALID_SETTING"},
      {"zero tank volume", [](auto& in) { in.tanks[0].volume = 0; }, "INVALID_TANK"},
      {"negative pressure", [](auto& in) { in.tanks[0].startPressure = -200; }, "INVALID_TANK"},
      {"NaN reserve", [](auto& in) { in.tanks[0].reservePressure = kNaN; }, "INVALID_TANK"},
      {"oxygen above 100",
       [](auto& in) {
         in.tanks.push_back(tank(decoGas(50, 0, "Bad"), 7, 200));
         // The tank is built with a valid mix and spoiled afterwards, so the bad fraction reaches
         // the planner whatever the factory does with its arguments. In the next case each
         // fraction is possible alone, but 50 + 60 makes 110.
         in.tanks[1].gas.o2 = 120;
       },
       "INVALID_GAS"},
      {"fractions above 100 together",
       [](auto& in) {
         in.tanks.push_back(tank(decoGas(50, 0, "Bad"), 7, 200));
         in.tanks[1].gas.he = 60;
       },
       "INVALID_GAS"},
      {"no oxygen",
       [](auto& in) {
         in.tanks.push_back(tank(decoGas(50, 0, "Bad"), 7, 200));
         in.tanks[1].gas.o2 = 0;
       },
       "INVALID_GAS"},
      {"a million levels", [](auto& in) { in.levels.assign(1000000, level(20, 1, 0)); },
       "TOO_MANY_LEVELS"},
      {"a level at no depth",
       [](auto& in) {
         // The first level is sound, so the planner has to look beyond it to find the bad one.
         in.levels = {level(20, 10, 0), level(0, 10, 1)};
       },
       "INVALID_LEVEL"},
      {"a level lasting forever", [](auto& in) { in.levels = {level(20, kInf, 0)}; },
       "INVALID_LEVEL"},
      {"non-finite altitude", [](auto& in) { in.environment.altitude = kNaN; },
       "INVALID_ENVIRONMENT"},
      {"negative tissue pressure",
       [](auto& in) {
         in.previousDiveTissues = createTissueState();
         in.previousDiveTissues->n2[3] = -1;
       },
       "INVALID_TISSUE_STATE"},
      {"NaN surface interval", [](auto& in) { in.surfaceIntervalMinutes = kNaN; },
       "INVALID_TISSUE_STATE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DivePlanInput input = dive(30, 20, airAnd());
    c.spoil(input);
    DivePlanResult plan;
    // An exception here ends the whole test, since the ASSERT form returns from it, and later
    // cases do not run. The trace above names the case.
    ASSERT_NO_THROW(plan = calculateDivePlan(input));
    EXPECT_FALSE(plan.isValid);
    // Looks for the code among those reported, so a spoiled figure may raise further errors
    // without failing its case.
    EXPECT_NE(codes(plan.errors).find(c.code), std::string::npos) << codes(plan.errors);
    EXPECT_TRUE(plan.segments.empty());
    EXPECT_EQ(plan.totalRuntime, 0);
  }
}

// Both bad settings are reported in one pass, descentSpeed first. The speed message also states
// the upper bound of 1000, which the 1e300 ascent speed in the table exceeds.
TEST(Validation, SettingMessagesNameTheSetting) {
  DivePlanInput input = dive(30, 20, airAnd());
  input.diverProfile.descentSpeed = 0;
  input.diverProfile.decoStopsDistance = -3;
  const DivePlanResult plan = calculateDivePlan(input);
  ASSERT_EQ(plan.errors.size(), 2u);
  EXPECT_EQ(plan.errors[0].message,
            "Setting descentSpeed must be a number greater than 0 and at most 1000");
  EXPECT_EQ(plan.errors[1].message, "Setting decoStopsDistance must be a number of at least 1m");
}

// It takes both the closed circuit type and a configuration to reach the rebreather planner. Only
// the result's circuitType is checked, so the plan made from an empty configuration need not be
// valid.
TEST(Validation, RebreatherInputsGoToTheRebreatherPlanner) {
  DivePlanInput input = dive(40, 30, airAnd());
  input.circuitType = "closed";
  const DivePlanResult withoutConfig = calculateDivePlan(input);
  EXPECT_FALSE(withoutConfig.circuitType) << "without a configuration it stays open circuit";
  input.ccrConfig = CcrConfig{};
  EXPECT_EQ(calculateDivePlan(input).circuitType, std::optional<std::string>("closed"));
}

}  // namespace
}  // namespace vodozor
