// Whole open-circuit schedules: descent, levels, travel with intermediate stops, the final ascent
// with both gas-switching policies, stop times, safety stop, totals and oxygen/narcosis figures.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "plan_test_support.hpp"
#include "vodozor/dive_planner.hpp"

namespace vodozor {
namespace {

using namespace vodozor::testing;

// Plans open-circuit dives through calculateDivePlan and compares the schedules with fixed
// expectations, largely as one line of text. A table row pairs a function that builds the input
// with the stops, runtime and decompression time it must give; figures left as nullopt are not
// compared, so a row pins only what it is about. The tests after the table cover what a row cannot
// express: tissues carried over from an earlier dive, a skipped descent, a gas switch that cannot
// be made, and where the first stop may lie.
struct ScheduleCase {
  std::string name;
  std::function<DivePlanInput()> input;
  std::string stops;  // depth:minutes@arrival, or depth:minutes when `withRunTimes` is false
  int runtime;
  double decoTime;
  std::optional<std::string> switches = std::nullopt;
  std::optional<std::string> segments = std::nullopt;
  std::optional<int> cns = std::nullopt;
  std::optional<int> otu = std::nullopt;
  std::optional<double> maxPpo2 = std::nullopt;
  std::optional<int> maxEnd = std::nullopt;
  std::optional<double> maxDensity = std::nullopt;
  std::optional<int> avgDepth = std::nullopt;
  bool withRunTimes = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScheduleCase. Without it a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class Schedules : public ::testing::TestWithParam<ScheduleCase> {};

// Runs once per table row. Error codes are compared rather than isValid because planErrors leaves
// out INSUFFICIENT_GAS: a long dive may outgrow its tanks and still have a schedule to check.
TEST_P(Schedules, MatchTheWholeSchedule) {
  const ScheduleCase& c = GetParam();
  const DivePlanResult plan = calculateDivePlan(c.input());
  EXPECT_EQ(planErrors(plan), "");
  EXPECT_EQ(c.withRunTimes ? stopsText(plan) : stopLengths(plan), c.stops);
  EXPECT_EQ(plan.totalRuntime, c.runtime);
  // A gas switch made at a stop adds its minute to the decompression time but not to the stop's
  // own length. In Ean50AndOxygenSwitchOnMod the stops add up to 1+1+2+2+6 = 12, and the switch at
  // 6 m makes 13. The switch at 21 m adds nothing, as no stop is held there.
  EXPECT_DOUBLE_EQ(plan.totalDecoTime, c.decoTime);
  // An empty string is still an expectation: it demands that no switch takes place, while a row
  // that omits the field accepts any.
  if (c.switches) {
    EXPECT_EQ(switchesText(plan), *c.switches);
  }
  if (c.segments) {
    EXPECT_EQ(segmentsText(plan), *c.segments);
  }
  if (c.cns) {
    EXPECT_EQ(plan.cnsOxygenPercent, *c.cns);
  }
  if (c.otu) {
    EXPECT_EQ(plan.otuUnits, *c.otu);
  }
  // PPO2 is the oxygen fraction times (depth / 10 + 1). Air at 45 m in the multi-level row gives
  // 0.21 × 5.5 = 1.155, more than EAN50 at 12 m with 0.5 × 2.2 = 1.1.
  if (c.maxPpo2) {
    EXPECT_NEAR(plan.maxPpo2, *c.maxPpo2, 1e-9);
  }
  // The expected figures count nitrogen alone as narcotic: Tx18/45 at 60 m holds 0.37 × 7 = 2.59
  // bar of it, which air reaches at about 22.8 m, hence 23.
  if (c.maxEnd) {
    EXPECT_EQ(plan.maxEnd, *c.maxEnd);
  }
  if (c.maxDensity) {
    EXPECT_NEAR(plan.maxGasDensity, *c.maxDensity, 1e-9);
  }
  // The average is weighted by time over the whole dive, ascents and stops included.
  // NoDecoWithSafetyStop comes to 412 metre-minutes in 28 minutes, or 14.7, rounded to 15.
  if (c.avgDepth) {
    EXPECT_EQ(plan.avgDepth, *c.avgDepth);
  }
}

DivePlanInput air40() { return dive(40, 20, airAnd()); }

DivePlanInput withSettings(DivePlanInput input, const std::function<void(PlannerSettings&)>& f) {
  f(input.diverProfile);
  return input;
}

// Multi-level: 45 m 25 min on air, 12 m 10 min on EAN50 (listed second), then 6 m 10 min.
DivePlanInput multiLevel() {
  DivePlanInput input = dive(45, 45, airAnd({ean50Stage()}));
  // A level refers to its gas by the id inside the tank's mix, so the id is read from the tank
  // once built. Index 1 is the EAN50 stage because airAnd puts the air tank first.
  const std::string ean50 = input.tanks[1].gas.id;
  // The 6 m level names no gas; the row expects a single switch in the whole dive, so the diver
  // stays on EAN50 there.
  input.levels = {level(45, 25, 0), level(12, 10, 1, ean50), level(6, 10, 2)};
  return input;
}

// Both deco gases come into use at a stop, at 21 m and at 6 m, so the expected 46 minutes of
// decompression are 44 of stops plus two switch minutes.
DivePlanInput trimix60() {
  return dive(60, 20, {tank(bottomGas(18, 45, "Tx18/45"), 24, 232), ean50Stage(), oxygenStage()});
}

// Segments join without gaps in time or depth, and travel takes whole minutes: 3 from 40 m to 18
// m, 1 between neighbouring stops. The last end time has to agree with the row's runtime of 77.
const std::string kAir40Segments =
    "descent 0-3 0>40 Air | bottom 3-23 40 Air | ascent 23-26 40>18 Air | deco_stop 26-28 18 Air"
    " | ascent 28-29 18>15 Air | deco_stop 29-31 15 Air | ascent 31-32 15>12 Air"
    " | deco_stop 32-34 12 Air | ascent 34-35 12>9 Air | deco_stop 35-40 9 Air"
    " | ascent 40-41 9>6 Air | deco_stop 41-50 6 Air | ascent 50-51 6>3 Air"
    " | deco_stop 51-76 3 Air | ascent 76-77 3>0 Air";

// The generator at the end turns each row's name into a test name, so names must be unique and use
// only letters, digits and underscores. In the rows without stops, the safety stop lasts 3 minutes
// at 5 m and is not part of decoTime. A dive ending at 5 m starts it without travel, and one
// ending at 4 m gets none. A gas_switch segment is still listed under the old gas.
INSTANTIATE_TEST_SUITE_P(
    OpenCircuit, Schedules,
    ::testing::Values(
        ScheduleCase{.name = "Air40m20min",
                     .input = air40,
                     .stops = "18:2@26 15:2@29 12:2@32 9:5@35 6:9@41 3:25@51",
                     .runtime = 77,
                     .decoTime = 45,
                     .switches = "",
                     .segments = kAir40Segments,
                     .cns = 7,
                     .otu = 25,
                     .maxPpo2 = 1.05,
                     .maxEnd = 40,
                     .maxDensity = 6.4419,
                     .avgDepth = 16},
        ScheduleCase{.name = "UnroundedStops",
                     .input =
                         [] {
                           // Stops now end on half minutes, but arrivals are still given in whole
                           // ones: 18 m is left at 27.5, a minute of travel ends at 28.5, and 15 m
                           // is listed at 29.
                           return withSettings(air40(),
                                               [](auto& s) { s.roundStopsToMinutes = false; });
                         },
                     .stops = "18:1.5@26 15:1.5@29 12:2.5@31 9:4.5@35 6:9.5@40 3:23.5@51",
                     .runtime = 75,
                     .decoTime = 43},
        ScheduleCase{.name = "NoDecoWithSafetyStop",
                     .input = [] { return dive(18, 20, airAnd()); },
                     .stops = "",
                     .runtime = 28,
                     .decoTime = 0,
                     .segments = "descent 0-1 0>18 Air | bottom 1-21 18 Air | ascent 21-23 18>5 Air"
                                 " | safety_stop 23-26 5 Air | ascent 26-28 5>0 Air",
                     .cns = 3,
                     .otu = 5,
                     .avgDepth = 15},
        ScheduleCase{.name = "MultiLevelWithIntermediateStops",
                     .input = multiLevel,
                     .stops = "21:1@32 18:2@34 15:3@37 9:8@53 6:7@72 3:19@80",
                     .runtime = 100,
                     .decoTime = 40,
                     .switches = "12@41 Air>EAN50",
                     .cns = 23,
                     .otu = 77,
                     .maxPpo2 = 1.155},
        ScheduleCase{.name = "AltitudeSaltWater",
                     .input =
                         [] {
                           return dive(40, 20, airAnd(), [](auto& in) {
                             // The stops grow from 45 to 58 minutes at this altitude, yet maxPpo2
                             // stays at 1.05: that figure does not follow the environment.
                             in.environment = {"salt", 2000};
                           });
                         },
                     .stops = "18:1 15:1 12:3 9:6 6:12 3:35",
                     .runtime = 91,
                     .decoTime = 58,
                     .maxPpo2 = 1.05,
                     .withRunTimes = false},
        ScheduleCase{.name = "FreshWater",
                     .input =
                         [] {
                           return dive(40, 20, airAnd(), [](auto& in) {
                             in.environment = {"fresh", 0};
                           });
                         },
                     .stops = "18:2 15:2 12:2 9:4 6:9 3:22",
                     .runtime = 73,
                     .decoTime = 41,
                     .maxPpo2 = 1.05,
                     .withRunTimes = false},
        ScheduleCase{.name = "Ean50SwitchOnMod",
                     .input = [] { return dive(40, 20, airAnd({ean50Stage()})); },
                     .stops = "18:1@28 12:1@31 9:2@33 6:5@36 3:11@42",
                     .runtime = 54,
                     .decoTime = 20,
                     .switches = "21@26 Air>EAN50",
                     // EAN50 at the 21 m switch depth, as the switch row shows it.
                     .maxPpo2 = 1.55},
        ScheduleCase{.name = "Ean50AndOxygenSwitchOnMod",
                     .input =
                         [] {
                           // From the switch at 21 m in minute 26, one minute of switching and one
                           // of travel give 18 m at 28. No time is owed at 15 m, so it is passed
                           // and left out of the list, and 12 m follows at 31. Compared with EAN50
                           // alone, oxygen cuts the last two stops from 5 and 11 minutes to 2 and
                           // 6.
                           return dive(40, 20, airAnd({ean50Stage(), oxygenStage()}));
                         },
                     .stops = "18:1@28 12:1@31 9:2@33 6:2@36 3:6@40",
                     .runtime = 47,
                     .decoTime = 13,
                     .switches = "21@26 Air>EAN50 | 6@36 EAN50>Oxygen",
                     .maxPpo2 = 1.6},
        ScheduleCase{.name = "SwitchAtFirstStopOnly",
                     .input =
                         [] {
                           return withSettings(dive(40, 20, airAnd({ean50Stage(), oxygenStage()})),
                                               [](auto& s) {
                                                 // With MOD switching off, the 18 m first stop is the
                                                 // one place to switch. Oxygen would be at 2.8 bar
                                                 // there and EAN50 is at 1.4, so EAN50 is taken, and
                                                 // oxygen stays unused even at 6 m.
                                                 s.switchDecoGasOnMod = false;
                                                 s.switchDecoGasAtFirstStop = true;
                                               });
                         },
                     .stops = "18:1@26 12:1@30 9:2@32 6:5@35 3:11@41",
                     .runtime = 53,
                     .decoTime = 21,
                     .switches = "18@26 Air>EAN50"},
        ScheduleCase{.name = "InstantSwitch",
                     .input =
                         [] {
                           return withSettings(dive(40, 20, airAnd({ean50Stage()})),
                                               [](auto& s) { s.gasSwitchDuration = 0; });
                         },
                     .stops = "18:1 12:1 9:2 6:5 3:10",
                     .runtime = 52,
                     .decoTime = 19,
                     .switches = "21@26 Air>EAN50",
                     .withRunTimes = false},
        ScheduleCase{
            .name = "LastStopSixMetres",
            .input = [] { return withSettings(air40(), [](auto& s) { s.lastStopDepth = 6; }); },
            .stops = "18:2 15:2 12:2 9:5 6:83",
            .runtime = 126,
            .decoTime = 94,
            .withRunTimes = false},
        ScheduleCase{.name = "Gf50And80",
                     .input =
                         [] {
                           return withSettings(air40(), [](auto& s) {
                             s.gfLow = 50;
                             s.gfHigh = 80;
                           });
                         },
                     .stops = "12:2 9:3 6:6 3:17",
                     .runtime = 59,
                     .decoTime = 28,
                     .withRunTimes = false},
        ScheduleCase{.name = "SingleStopHeldAtGfLow",
                     .input = [] { return dive(10, 150, airAnd()); },
                     .stops = "3:74@152",
                     .runtime = 227,
                     .decoTime = 74},
        ScheduleCase{.name = "StopThatNeverClears",
                     .input =
                         [] {
                           // The stop runs into the 999-minute limit and the plan still finishes:
                           // arrival at 32, 999 minutes of stop and 2 to the surface make 1033.
                           // Without a limit, waiting for this ceiling to clear would not end.
                           return withSettings(dive(18, 29, airAnd()),
                                               [](auto& s) { s.lastStopDepth = 6; });
                         },
                     .stops = "6:999@32",
                     .runtime = 1033,
                     .decoTime = 999},
        ScheduleCase{.name = "Trimix60mWithTwoDecoGases",
                     .input = trimix60,
                     .stops = "30:1 27:1 24:2 21:2 15:2 12:4 9:7 6:8 3:17",
                     .runtime = 84,
                     .decoTime = 46,
                     .switches = "21@35 Tx18/45>EAN50 | 6@56 EAN50>Oxygen",
                     .cns = 47,
                     .otu = 105,
                     .maxEnd = 23,
                     .maxDensity = 5.60448,
                     .withRunTimes = false},
        ScheduleCase{
            .name = "NoDecoSwitchAtBottomDepth",
            .input = [] { return dive(20, 20, airAnd({ean50Stage()})); },
            .stops = "",
            .runtime = 30,
            .decoTime = 0,
            .switches = "20@22 Air>EAN50",
            .segments = "descent 0-2 0>20 Air | bottom 2-22 20 Air | gas_switch 22-23 20 Air"
                        " | ascent 23-25 20>5 EAN50 | safety_stop 25-28 5 EAN50"
                        " | ascent 28-30 5>0 EAN50"},
        ScheduleCase{.name = "NoDecoSafetyStopOnOxygen",
                     .input =
                         [] {
                           // EAN50 could be breathed at 18 m, at 1.4 bar, but is passed over: the
                           // only switch goes from air straight to oxygen at 6 m, just before the
                           // safety stop.
                           return dive(18, 20, airAnd({ean50Stage(), oxygenStage()}));
                         },
                     .stops = "",
                     .runtime = 30,
                     .decoTime = 0,
                     .switches = "6@23 Air>Oxygen",
                     .segments = "descent 0-1 0>18 Air | bottom 1-21 18 Air | ascent 21-23 18>6 Air"
                                 " | gas_switch 23-24 6 Air | ascent 24-25 6>5 Oxygen"
                                 " | safety_stop 25-28 5 Oxygen | ascent 28-30 5>0 Oxygen"},
        ScheduleCase{.name = "EndsAtFiveMetres",
                     .input = [] { return dive(5, 30, airAnd()); },
                     .stops = "",
                     .runtime = 36,
                     .decoTime = 0,
                     .segments = "descent 0-1 0>5 Air | bottom 1-31 5 Air | safety_stop 31-34 5 Air"
                                 " | ascent 34-36 5>0 Air"},
        ScheduleCase{.name = "EndsAtFourMetres",
                     .input = [] { return dive(4, 30, airAnd()); },
                     .stops = "",
                     .runtime = 33,
                     .decoTime = 0,
                     .segments = "descent 0-1 0>4 Air | bottom 1-31 4 Air | ascent 31-33 4>0 Air"}),
    [](const auto& info) { return info.param.name; });

// The 3-minute descent is taken out of the 20 minutes, which leaves 17 at depth, while
// totalBottomTime still reports the 20 asked for.
TEST(Levels, DescentIncludedInBottomTimeShortensTheFirstLevel) {
  const DivePlanResult plan = calculateDivePlan(
      dive(40, 20, airAnd(), [](auto& in) { in.diverProfile.descentIncludedInBottomTime = true; }));
  ASSERT_GE(plan.segments.size(), 2u);
  EXPECT_EQ(plan.segments[1].type, "bottom");
  EXPECT_EQ(plan.segments[1].endTime - plan.segments[1].startTime, 17);
  EXPECT_EQ(plan.totalBottomTime, 20);
}

// The first profile point shows the tissues the dive starts with. A missing interval and one of 0
// must both leave the carried-over state alone, so the point's ceiling has to match the one
// computed directly from that state at GF 30.
TEST(Levels, PreviousTissuesWithoutIntervalAreUsedUnchanged) {
  const TissueState loaded =
      loadConstantDepth(createTissueState(), 30, 40, bottomGas(21, 0, "Air"));
  for (const std::optional<double> interval : {std::optional<double>{}, std::optional<double>{0}}) {
    const DivePlanResult plan = calculateDivePlan(dive(18, 20, airAnd(), [&](auto& in) {
      in.previousDiveTissues = loaded;
      in.surfaceIntervalMinutes = interval;
    }));
    ASSERT_FALSE(plan.profilePoints.empty());
    EXPECT_DOUBLE_EQ(plan.profilePoints.front().ceilingDepth, ceilingDepth(loaded, 30));
  }
  // With an interval the diver has off-gassed: the starting ceiling is shallower.
  const DivePlanResult rested = calculateDivePlan(dive(18, 20, airAnd(), [&](auto& in) {
    in.previousDiveTissues = loaded;
    in.surfaceIntervalMinutes = 60;
  }));
  EXPECT_LT(rested.profilePoints.front().ceilingDepth, ceilingDepth(loaded, 30));
}

// A bottom time of 0 is accepted together with skipDescent. The plan then opens with the ascent
// from 40 m at minute 0, and the starting depth still counts towards maxPpo2: 0.21 × 5 = 1.05.
TEST(Levels, SkipDescentStartsAtDepthWithoutSegment) {
  const DivePlanResult plan =
      calculateDivePlan(dive(40, 0, airAnd(), [](auto& in) { in.skipDescent = true; }));
  // Gas shortage is the one error allowed. The list is read only when the plan is invalid, so an
  // invalid plan must carry at least one error.
  EXPECT_TRUE(plan.isValid || plan.errors.front().code == "INSUFFICIENT_GAS");
  ASSERT_FALSE(plan.segments.empty());
  EXPECT_EQ(plan.segments.front().type, "ascent");
  EXPECT_EQ(plan.segments.front().startTime, 0);
  EXPECT_EQ(plan.segments.front().startDepth, 40);
  EXPECT_EQ(plan.profilePoints.front().phase, "bottom");
  EXPECT_NEAR(plan.maxPpo2, 1.05, 1e-12);
}

// A setting that cannot take effect gives a warning rather than an error, and the schedule stays
// the 77 minutes of the plain air dive.
TEST(Levels, SwitchAtFirstStopWithoutDecoGasWarnsAndPlans) {
  const DivePlanResult plan =
      calculateDivePlan(withSettings(air40(), [](auto& s) { s.switchDecoGasAtFirstStop = true; }));
  EXPECT_EQ(codes(plan.warnings), "NO_DECO_GAS_CONFIGURED");
  EXPECT_EQ(plan.warnings[0].message,
            "\"Switch at First Stop\" is enabled but no deco gas is configured");
  EXPECT_EQ(plan.totalRuntime, 77);
  EXPECT_TRUE(plan.isValid);
}

// The failure shows only once the first stop is known, when the descent and bottom segments are
// already in the result. Unlike input refused by validation, this plan therefore keeps them, along
// with the tissues at depth, while the figures that depend on the ascent stay empty or zero.
TEST(Levels, SwitchAtFirstStopWithoutUsableGasStopsAfterTheLevels) {
  // Oxygen cannot be breathed at an 18 m first stop.
  const DivePlanResult plan =
      calculateDivePlan(withSettings(dive(40, 20, airAnd({oxygenStage()})), [](auto& s) {
        s.switchDecoGasOnMod = false;
        s.switchDecoGasAtFirstStop = true;
      }));
  EXPECT_FALSE(plan.isValid);
  ASSERT_EQ(codes(plan.errors), "DECO_GAS_PPO2_EXCEEDED");
  EXPECT_EQ(plan.errors[0].message, "No safe deco gas available at first stop (18m)");
  EXPECT_EQ(plan.errors[0].details,
            "All deco gases exceed max PPO2 (1.6 bar) at this depth. Either disable \"Switch at "
            "First Stop\" or add a gas with lower O2% suitable for this depth.");
  EXPECT_EQ(plan.segments.size(), 2u);  // descent and bottom only
  EXPECT_TRUE(plan.tissueStateAtMaxDepth.has_value());
  EXPECT_FALSE(plan.finalTissueState.has_value());
  EXPECT_EQ(plan.totalRuntime, 0);
  EXPECT_TRUE(plan.tankConsumption.empty());
  EXPECT_FALSE(plan.emergencyAnalysis.has_value());
}

// A ceiling inside the top metres with a deeper last stop: the diver stops at the last-stop depth,
// held under GF Low until the ceiling reaches the surface (as any single stop is), instead of
// surfacing through the ceiling.
TEST(FinalAscent, FirstStopShallowerThanLastStopIsHeldAtLastStop) {
  for (const double lastStop : {4.0, 6.0}) {
    DivePlanInput input = dive(10, 150, airAnd());
    input.diverProfile.lastStopDepth = lastStop;
    const DivePlanResult plan = calculateDivePlan(input);
    ASSERT_EQ(plan.decoStops.size(), 1u) << lastStop;
    EXPECT_EQ(plan.decoStops[0].depth, lastStop);
    EXPECT_EQ(plan.totalDecoTime, plan.decoStops[0].duration);
    for (const auto& segment : plan.segments) EXPECT_NE(segment.type, "safety_stop");
    // Replays the ascent and the stop from the tissues at the end of the bottom time,
    // independently of the planner's own ceiling figures: after the planned minutes the GF 30
    // ceiling must have reached the surface.
    TissueState state = *plan.tissueStateAtMaxDepth;
    state = loadDepthChange(state, 10, lastStop, 9, input.tanks[0].gas);
    state = loadConstantDepth(state, lastStop, plan.decoStops[0].duration, input.tanks[0].gas);
    // A stop that ran into the limit has not cleared, so the ceiling is checked only for shorter
    // ones.
    if (plan.decoStops[0].duration < kMaxStopMinutes) {
      EXPECT_LE(ceilingDepth(state, 30), 0) << lastStop;
    }
  }
  // At 4 m the ceiling clears within the time limit; at 6 m air never clears GF 30 (as for any
  // 6 m last stop held at GF Low) and the stop runs to the limit.
  DivePlanInput six = dive(10, 150, airAnd());
  six.diverProfile.lastStopDepth = 6;
  EXPECT_EQ(stopLengths(calculateDivePlan(six)), "6:999");
}

// After decompressing up to a shallow level, the GF Low ceiling lies deeper than the diver: the
// stops start where the diver is, never deeper.
TEST(FinalAscent, NeverSendsTheDiverDownForAStop) {
  DivePlanInput input = dive(50, 45, airAnd());
  input.levels = {level(50, 30, 0), level(7, 15, 1)};
  const DivePlanResult plan = calculateDivePlan(input);
  ASSERT_TRUE(plan.tissueStateAtMaxDepth);
  // Guards the premise: unless GF Low asks for a stop deeper than the 7 m level, the checks below
  // would pass without testing anything.
  ASSERT_GT(firstStopDepth(*plan.tissueStateAtMaxDepth, 30, 3), 7) << "case no longer shows it";
  double deepestAfterLevel = 0;
  bool afterLevel = false;
  for (const auto& segment : plan.segments) {
    if (segment.type == "bottom" && segment.startDepth == 7) afterLevel = true;
    // Both ends of a segment are looked at, so a trip down is caught whether it shows as a start
    // or an end depth.
    if (afterLevel && segment.type != "bottom") {
      deepestAfterLevel = std::max({deepestAfterLevel, segment.startDepth, segment.endDepth});
    }
  }
  EXPECT_LE(deepestAfterLevel, 7);
  ASSERT_FALSE(plan.decoStops.empty());
  // The first stop after the level is held at 7 m itself (off the grid), then 6 and 3 m.
  std::string after;
  for (const auto& stop : plan.decoStops) {
    // Stops made on the way from 50 m up to the level are deeper than 7 m and drop out here, so
    // the text begins with the first stop after the level.
    if (stop.runTime >= plan.segments[0].endTime && stop.depth <= 7) after += n(stop.depth) + " ";
  }
  EXPECT_EQ(after.substr(0, 2), "7 ");
}

}  // namespace
}  // namespace vodozor
