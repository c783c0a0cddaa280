// Rebreather schedules: the loop's equivalent mix, stops, oxygen and diluent, and the bailout.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "vodozor/rebreather.hpp"

namespace vodozor {
namespace {

// Checks rebreather planning from the loop's gas mix up to whole dives and the open-circuit
// bailout that follows from one. The builder derives the maximum depth and bottom time from the
// levels, so 20, 40 and 15 m for 10, 20 and 10 minutes give 40 m and 40 minutes, and adds air
// diluent with a 3 L tank each for diluent and oxygen. calculateDivePlan turns such an input into
// a schedule, and the bailout tests pass the finished plan on to calculateBailoutPlan, which needs
// the tissue state stored in it.
DivePlanInput rebreatherInput(std::vector<DiveLevel> levels, Environment environment = {}) {
  DivePlanInput input;
  input.levels = std::move(levels);
  for (const DiveLevel& level : input.levels) {
    input.maxDepth = std::max(input.maxDepth, level.depth);
    input.bottomTime += level.duration;
  }
  input.environment = std::move(environment);
  input.circuitType = kClosedCircuit;
  CcrConfig ccr;
  ccr.diluent = createGasMix(21, 0, true, false);
  ccr.diluentTank = createTank(*ccr.diluent, 3, 200, 50, "Diluent");
  ccr.o2Tank = createTank(createGasMix(100, 0, false, false), 3, 200, 50, "O₂ Supply");
  input.ccrConfig = ccr;
  return input;
}

DivePlanInput fortyMetres(Environment environment = {}) {
  return rebreatherInput({{"l", 40, 30, 0, std::nullopt}}, std::move(environment));
}

// Depths and lengths are cut to whole numbers, so a stop of 1.5 minutes would read as 1. The space
// after the last stop stays, and the expected strings include it.
std::string stopsText(const DivePlanResult& result) {
  std::string text;
  for (const DecoStop& stop : result.decoStops) {
    text += std::to_string(int(stop.depth)) + ":" + std::to_string(int(stop.duration)) + " ";
  }
  return text;
}

TEST(RebreatherLoop, CompositionSetpointAndPpo2) {
  const GasMix air = createGasMix(21, 0, true, false);
  const GasMix trimix = createGasMix(18, 45, true, false);
  struct Case {
    double depth, setpoint;
    const GasMix* diluent;
    double o2, he, n2;
  };
  // The oxygen share is the setpoint divided by the ambient pressure: 1.3 / 5 = 26% at 40 m, and
  // 1.3 / 1.3 = 100% at 3 m. The rest is split in the diluent's own helium to nitrogen ratio: at
  // 50 m, 1.2 / 6 leaves 80%, shared 45 to 37 as 43.9 and 36.1.
  const std::vector<Case> cases = {
      {40, 1.3, &air, 26, 0, 74},         {18, 1.3, &air, 46.43, 0, 53.57},
      {3, 1.3, &air, 100, 0, 0},          {0, 0.7, &air, 70, 0, 30},
      {100, 0.7, &air, 21, 0, 79},  // leaner than the diluent: the diluent itself
      {50, 1.2, &trimix, 20, 43.9, 36.1},
  };
  for (const Case& c : cases) {
    const LoopComposition loop = loopGasComposition(c.depth, c.setpoint, *c.diluent);
    EXPECT_DOUBLE_EQ(loop.o2, c.o2) << c.depth;
    EXPECT_DOUBLE_EQ(loop.he, c.he) << c.depth;
    EXPECT_DOUBLE_EQ(loop.n2, c.n2) << c.depth;
  }
  const SetpointConfig setpoints{0.7, 1.3, 40};
  // With the flag true the low setpoint holds until the switch depth, and the high one applies
  // from exactly 40 m. With it false, 20 m is already on the high setpoint.
  EXPECT_EQ(setpointAtDepth(20, setpoints, true), 0.7);
  EXPECT_EQ(setpointAtDepth(40, setpoints, true), 1.3);
  EXPECT_EQ(setpointAtDepth(20, setpoints, false), 1.3);
  EXPECT_DOUBLE_EQ(loopPpo2(40, 1.3, air), 1.3);
  // The loop cannot be leaner than its diluent. Air at 90 m brings 2.1 bar of oxygen, so the real
  // PPO2 rises above the setpoint of 1.3.
  EXPECT_DOUBLE_EQ(loopPpo2(90, 1.3, air), 0.21 * 10);
  // Going down adds 4 bar and takes 24 L, which is 6 L per bar; going up needs none.
  EXPECT_DOUBLE_EQ(descentDiluent(0, 40), 24);
  EXPECT_EQ(descentDiluent(40, 20), 0);
  const GasMix eq = equivalentLoopGas(18, 1.3, air);
  EXPECT_EQ(eq.name, "SP 1.3");
  EXPECT_EQ(eq.mod, 999);
}

TEST(RebreatherPlan, FortyMetresThirtyMinutes) {
  const DivePlanResult plan = calculateDivePlan(fortyMetres());
  ASSERT_TRUE(plan.isValid) << (plan.errors.empty() ? "" : plan.errors[0].message);
  EXPECT_EQ(plan.circuitType, "closed");
  ASSERT_GE(plan.segments.size(), 3u);
  const PlanSegment& descent = plan.segments[0];
  EXPECT_EQ(descent.gasName, "SP 0.7→1.3");
  EXPECT_DOUBLE_EQ(descent.endTime, 3);
  // 24 L of diluent for the descent plus 3 minutes of oxygen at 0.85 L/min give 26.55. The bottom
  // phase uses oxygen alone: 30 × 0.85 = 25.5.
  EXPECT_NEAR(descent.gasConsumed, 26.55, 1e-9);
  EXPECT_DOUBLE_EQ(plan.segments[1].startTime, 3);
  EXPECT_DOUBLE_EQ(plan.segments[1].endTime, 33);
  EXPECT_NEAR(plan.segments[1].gasConsumed, 25.5, 1e-9);
  EXPECT_EQ(plan.segments[2].type, "ascent");
  EXPECT_DOUBLE_EQ(plan.segments[2].endTime, 36);
  EXPECT_DOUBLE_EQ(plan.segments[2].endDepth, 18);
  EXPECT_EQ(stopsText(plan), "18:1 15:1 12:2 9:3 6:4 3:9 ");
  std::vector<double> equivalent;
  for (const PlanSegment& segment : plan.segments) {
    if (segment.type == "deco_stop") equivalent.push_back(*segment.equivalentO2);
  }
  EXPECT_EQ(equivalent, (std::vector<double>{46.43, 52, 59.09, 68.42, 81.25, 100}));
  EXPECT_EQ(plan.decoStops.front().gasName, "SP 1.3 (46% eq.)");
  EXPECT_EQ(plan.decoStops.back().gasName, "SP 1.3 (100% eq.)");
  // Here runTime marks the end of the stop: the ascent reaches 18 m at 36 and the stop lasts one
  // minute. The open-circuit plans give the arrival instead, so the two figures must not be
  // compared directly.
  EXPECT_DOUBLE_EQ(plan.decoStops.front().runTime, 37);
  EXPECT_EQ(plan.totalRuntime, 62);
  EXPECT_DOUBLE_EQ(plan.totalDecoTime, 20);
  EXPECT_EQ(plan.cnsOxygenPercent, 29);
  EXPECT_EQ(plan.otuUnits, 89);
  EXPECT_DOUBLE_EQ(plan.maxPpo2, 1.3);
  EXPECT_EQ(plan.maxEnd, 37);
  EXPECT_NEAR(plan.maxGasDensity, 6.4864, 1e-9);
  EXPECT_EQ(plan.avgDepth, 25);
  ASSERT_TRUE(plan.ccrMetrics);
  EXPECT_DOUBLE_EQ(plan.ccrMetrics->equivalentO2AtMaxDepth, 26);
  ASSERT_EQ(plan.tankConsumption.size(), 2u);
  EXPECT_EQ(plan.tankConsumption[0].tankName, "O₂ Supply");
  EXPECT_EQ(plan.tankConsumption[0].gasUsed, 53);
  EXPECT_EQ(plan.tankConsumption[0].gasAvailable, 600);
  // The percentage is taken against the gas above the reserve, 3 L × (200 - 50) = 450 L, while
  // gasAvailable counts the full 600 L. Oxygen for 62 minutes at 0.85 L/min is 52.7 L, or 11.7% of
  // 450, rounded to 12.
  EXPECT_EQ(plan.tankConsumption[0].percentUsed, 12);
  EXPECT_NEAR(plan.tankConsumption[0].remaining, 547.3, 0.05);
  EXPECT_EQ(plan.tankConsumption[1].gasUsed, 24);
  EXPECT_EQ(plan.tankConsumption[1].percentUsed, 5);
  EXPECT_EQ(plan.totalGasUsed, 77);
  EXPECT_TRUE(plan.warnings.empty());
}

TEST(RebreatherPlan, AltitudeAndThreeLevels) {
  const DivePlanResult altitude = calculateDivePlan(fortyMetres({"fresh", 2000}));
  ASSERT_TRUE(altitude.isValid);
  // The ambient pressure follows altitude and water here: 27.72% at a setpoint of 1.3 means about
  // 4.69 bar, not the 5 of the plain 40 m dive.
  EXPECT_DOUBLE_EQ(altitude.ccrMetrics->equivalentO2AtMaxDepth, 27.72);
  EXPECT_EQ(stopsText(altitude), "18:1 15:1 12:2 9:3 6:5 3:10 ");
  EXPECT_EQ(altitude.totalRuntime, 64);

  const DivePlanResult levels =
      calculateDivePlan(rebreatherInput({{"a", 20, 10, 0, std::nullopt},
                                         {"b", 40, 20, 1, std::nullopt},
                                         {"c", 15, 10, 2, std::nullopt}}));
  ASSERT_TRUE(levels.isValid);
  EXPECT_DOUBLE_EQ(*levels.segments[0].setpoint, 0.7);
  // Taken at the end of the first descent, still on the low setpoint: 0.7 / 3 = 23.33% at 20 m.
  EXPECT_DOUBLE_EQ(*levels.segments[0].equivalentO2, 23.33);
  int travels = 0;
  for (const PlanSegment& segment : levels.segments) {
    // Matching both end depths shows that the ascent between the levels is one unbroken segment.
    // Its 25 m must take 3 whole minutes.
    if (segment.startDepth == 40 && segment.endDepth == 15) {
      ++travels;
      EXPECT_DOUBLE_EQ(segment.endTime - segment.startTime, 3);
    }
  }
  EXPECT_EQ(travels, 1);
  EXPECT_EQ(stopsText(levels), "9:2 6:2 3:7 ");
  EXPECT_EQ(levels.totalRuntime, 62);
}

// Both setpoint errors are reported, the high one first, while the hypoxic diluent only adds a
// warning beside them.
TEST(RebreatherPlan, ValidationMessages) {
  DivePlanInput input = fortyMetres();
  input.ccrConfig->setpoint = {0.3, 1.7, 0};
  input.ccrConfig->diluent = createGasMix(10, 70, true, false);
  const DivePlanResult plan = calculateDivePlan(input);
  EXPECT_FALSE(plan.isValid);
  EXPECT_TRUE(plan.segments.empty());
  ASSERT_EQ(plan.errors.size(), 2u);
  EXPECT_EQ(plan.errors[0].code, "ccr_setpoint_too_high");
  EXPECT_EQ(plan.errors[0].message, "High setpoint 1.7 exceeds maximum safe PPO2 of 1.6");
  EXPECT_EQ(plan.errors[1].message, "Low setpoint 0.3 is below safe hypoxia threshold of 0.4");
  ASSERT_EQ(plan.warnings.size(), 1u);
  EXPECT_EQ(plan.warnings[0].message,
            "Diluent O2 (10%) is hypoxic at surface — ensure pre-breathe on O2");

  DivePlanInput noDiluent = fortyMetres();
  noDiluent.ccrConfig->diluent.reset();
  EXPECT_EQ(calculateDivePlan(noDiluent).errors.at(0).code, "NO_DILUENT");
  DivePlanInput noTime = rebreatherInput({{"l", 40, 0, 0, std::nullopt}});
  EXPECT_EQ(calculateDivePlan(noTime).errors.at(0).code, "INVALID_TIME");
  // Figures the walk cannot use are refused rather than computed (or looped on), each error
  // naming its field.
  DivePlanInput stalled = fortyMetres();
  stalled.diverProfile.ascentSpeed = 0;
  DivePlanInput abyss = rebreatherInput({{"l", 1e12, 30, 0, std::nullopt}});
  DivePlanInput fineGrid = fortyMetres();
  // A tiny grid is positive and finite but would mean billions of steps to the surface, so the
  // lower bound is a practical 1 m and not just zero.
  fineGrid.diverProfile.decoStopsDistance = 1e-9;
  DivePlanInput twoBad = fortyMetres();
  twoBad.ccrConfig->metabolicRate = -1;
  twoBad.ccrConfig->setpoint.switchDepth = std::numeric_limits<double>::quiet_NaN();
  // The inputs are held by reference, which works because they are locals that outlive this array.
  // The complete message list is compared, so an extra or missing error fails the case too.
  const struct {
    const DivePlanInput& input;
    std::vector<std::string> messages;
  } refusals[] = {
      {stalled, {"Setting ascentSpeed must be a number greater than 0"}},
      {abyss, {"Level 1 depth must be a number of at most 350m"}},
      {fineGrid, {"Setting decoStopsDistance must be a number of at least 1m"}},
      {twoBad,
       {"Setting metabolicRate must be a number of 0 or more",
        "Setting switchDepth must be a number of 0 or more"}},
  };
  for (const auto& [bad, messages] : refusals) {
    const DivePlanResult refused = calculateDivePlan(bad);
    EXPECT_FALSE(refused.isValid);
    std::vector<std::string> got;
    for (const PlanMessage& error : refused.errors) {
      EXPECT_EQ(error.code, "INVALID_INPUT");
      got.push_back(error.message);
    }
    EXPECT_EQ(got, messages);
  }
}

// The first dive's final tissues become the start of an identical second one. With an interval of
// 0 nothing is off-gassed, so the same profile must need more decompression.
TEST(RebreatherPlan, PreviousDiveWithoutIntervalIsUsedUnchanged) {
  const DivePlanResult first = calculateDivePlan(fortyMetres());
  DivePlanInput repeat = fortyMetres();
  repeat.previousDiveTissues = first.finalTissueState;
  repeat.surfaceIntervalMinutes = 0;
  const DivePlanResult second = calculateDivePlan(repeat);
  ASSERT_TRUE(second.isValid);
  EXPECT_GT(second.totalDecoTime, first.totalDecoTime);
}

TEST(RebreatherBailout, ShortfallAndRoles) {
  const DivePlanResult plan = calculateDivePlan(fortyMetres());
  ASSERT_TRUE(plan.isValid);
  BailoutConfig bailout;
  bailout.enabled = true;
  bailout.bailoutTanks = {createTank(createGasMix(21, 0, true, false), 11, 200, 50, "Bailout Air"),
                          createTank(createGasMix(50, 0, false, true), 7, 200, 50)};
  const BailoutResult result = calculateBailoutPlan(plan, bailout, PlannerSettings{});
  EXPECT_FALSE(result.isAdequate);
  ASSERT_EQ(result.gasRequirements.size(), 2u);
  // Available litres leave out the reserve: 11 × (200 - 50) = 1650 for the air and 7 × 150 = 1050
  // for the EAN50. The second tank falls short of its 1978 L, and one such tank is enough to make
  // the whole bailout inadequate.
  EXPECT_EQ(result.gasRequirements[0].litersNeeded, 579);
  EXPECT_EQ(result.gasRequirements[0].litersAvailable, 1650);
  EXPECT_TRUE(result.gasRequirements[0].isAdequate);
  EXPECT_EQ(result.gasRequirements[1].litersNeeded, 1978);
  EXPECT_EQ(result.gasRequirements[1].litersAvailable, 1050);
  EXPECT_FALSE(result.gasRequirements[1].isAdequate);
  EXPECT_EQ(result.totalBailoutRuntime, 43);
  EXPECT_DOUBLE_EQ(result.totalBailoutDecoTime, 32);
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_EQ(result.warnings[0].code, "INSUFFICIENT_GAS");
  EXPECT_EQ(result.warnings[1].code, "BAILOUT_INSUFFICIENT_GAS");
  EXPECT_EQ(result.warnings[1].message, "Insufficient bailout gas: Stage EAN50");
  EXPECT_EQ(result.warnings[1].details, "Need 1978L, have 1050L");

  BailoutConfig unmarked;
  // Neither tank is marked as bottom gas, and neither suits the 40 m depth: even EAN32 gives 1.60
  // bar there. The bailout is refused with a single warning and no gas requirements.
  unmarked.bailoutTanks = {createTank(createGasMix(50, 0, false, true), 7, 200, 50),
                           createTank(createGasMix(32, 0, false, true), 11, 200, 50)};
  const BailoutResult roles = calculateBailoutPlan(plan, unmarked, PlannerSettings{});
  EXPECT_FALSE(roles.isAdequate);
  EXPECT_TRUE(roles.gasRequirements.empty());
  ASSERT_EQ(roles.warnings.size(), 1u);
  EXPECT_EQ(roles.warnings[0].code, "UNSAFE_BOTTOM_GAS");

  const BailoutResult noTanks = calculateBailoutPlan(plan, BailoutConfig{}, PlannerSettings{});
  EXPECT_EQ(noTanks.warnings.at(0).code, "BAILOUT_NO_TANKS");
  EXPECT_FALSE(noTanks.isAdequate);
  // An empty plan carries no tissue state to start the bailout from. That yields a warning, not an
  // exception, even though the tanks themselves are given.
  const BailoutResult noState = calculateBailoutPlan(DivePlanResult{}, bailout, PlannerSettings{});
  EXPECT_EQ(noState.warnings.at(0).code, "BAILOUT_NO_TISSUE_STATE");
  EXPECT_EQ(noState.warnings.at(0).message, "No tissue state available");
}

}  // namespace
}  // namespace vodozor
