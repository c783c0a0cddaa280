// Dive logs read from both formats, replayed through the tissue model, and replanned from a
// minute. The fixtures in engine/tests/logs are written by hand from the formats' definitions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plan_test_support.hpp"
#include "vodozor/ceiling.hpp"
#include "vodozor/dispatch.hpp"
#include "vodozor/dive_log.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/replay.hpp"

namespace vodozor {
namespace {

// The path is built from this source file's own location, so the tests find their logs whatever
// the working directory, as long as the source tree is present at run time. A missing file is
// reported by the non-fatal check and comes back as an empty string, so the calling test carries
// on and fails again further down.
std::string fixture(const char* name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "logs" / name;
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_FALSE(text.str().empty()) << path;
  return text.str();
}

// A Subsurface log of one dive from (time "m:ss", depth in metres) samples and extra elements.
std::string subsurfaceLog(const std::vector<std::pair<std::string, std::string>>& samples,
                          const std::string& extra = "<cylinder o2='32.0%' />",
                          const std::string& events = "") {
  std::string text = "<divelog program='subsurface' version='3'><dives><dive date='2026-01-01'>";
  // The extra elements sit beside the dive computer, where cylinders belong, while the events go
  // inside it and ahead of the samples. Passing an empty extra therefore yields a dive with no gas
  // at all.
  text += extra + "<divecomputer>" + events;
  for (const auto& [time, depth] : samples) {
    // The units are appended here, so callers pass bare figures. A depth of "deep" reaches the
    // reader as "deep m", which is the value the refusal test expects to get back.
    text += "<sample time='" + time + " min' depth='" + depth + " m' />";
  }
  return text + "</divecomputer></dive></dives></divelog>";
}

// Nitrogen and helium are compared compartment by compartment, and the printed number counts from
// 1. A tolerance of 0 demands exactly equal doubles, which the replan test relies on.
void expectSameTissues(const TissueState& actual, const TissueState& expected, double tolerance) {
  for (int i = 0; i < kCompartments; ++i) {
    EXPECT_NEAR(actual.n2[i], expected.n2[i], tolerance) << "n2 compartment " << i + 1;
    EXPECT_NEAR(actual.he[i], expected.he[i], tolerance) << "he compartment " << i + 1;
  }
}

TEST(DiveLog, ListsTheDivesOfBothFormats) {
  struct Case {
    const char* file;
    const char* format;
    // The expected rows are written in the summary's field order, so reordering those fields would
    // break them. The counts fit one sample every half minute with both ends included: 49 minutes
    // give 2 x 49 + 1 = 99 samples, and 33 minutes give 67.
    std::vector<LoggedDiveSummary> dives;
  };
  const Case cases[] = {
      {"two-dives.uddf",
       kLogFormatUddf,
       {{1, "2026-05-01T09:12:00", 40, 49, 99, true, {}},
        {2, "2026-05-01T14:40:00", 30, 33, 67, true, {}}}},
      {"two-dives.ssrf",
       kLogFormatSubsurface,
       {{1, "2026-06-02T10:05:00", 40, 49, 99, true, {}},
        {2, "2026-06-02T14:30:00", 18, 46, 93, true, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const LoggedDiveList list = listLoggedDives(fixture(c.file));
    ASSERT_TRUE(list.isValid) << (list.errors.empty() ? "" : list.errors[0].message);
    EXPECT_EQ(list.format, c.format);
    // This has to be a fatal check, because the loop below indexes the returned list by the
    // expected size.
    ASSERT_EQ(list.dives.size(), c.dives.size());
    for (std::size_t i = 0; i < c.dives.size(); ++i) {
      EXPECT_EQ(list.dives[i].index, c.dives[i].index);
      EXPECT_EQ(list.dives[i].dateTime, c.dives[i].dateTime);
      EXPECT_DOUBLE_EQ(list.dives[i].maxDepth, c.dives[i].maxDepth);
      EXPECT_DOUBLE_EQ(list.dives[i].duration, c.dives[i].duration);
      EXPECT_EQ(list.dives[i].sampleCount, c.dives[i].sampleCount);
      EXPECT_TRUE(list.dives[i].isValid);
    }
  }
}

TEST(DiveLog, ReadsGasesTanksAndSwitchesInTheEngineUnits) {
  const DiveLog uddf = readDiveLog(fixture("two-dives.uddf"));
  ASSERT_TRUE(uddf.errors.empty());
  const LoggedDive& a = uddf.dives[0];
  ASSERT_EQ(a.gases.size(), 2u);
  EXPECT_EQ(a.gases[0].id, "air");
  EXPECT_DOUBLE_EQ(a.gases[0].o2, 21);
  EXPECT_DOUBLE_EQ(a.gases[1].o2, 50);
  // The first gas is held as an index into the dive's gases, not as an id. The switches below
  // refer to their gas in the same way.
  EXPECT_EQ(a.gases[a.firstGas].id, "air");
  ASSERT_EQ(a.tanks.size(), 2u);
  EXPECT_DOUBLE_EQ(*a.tanks[0].volume, 24);          // 0.024 m3
  EXPECT_DOUBLE_EQ(*a.tanks[0].startPressure, 230);  // 23 000 000 Pa
  ASSERT_EQ(a.switches.size(), 1u);
  EXPECT_DOUBLE_EQ(a.switches[0].time, 24.5);
  EXPECT_EQ(a.gases[a.switches[0].gas].id, "ean50");

  const DiveLog ssrf = readDiveLog(fixture("two-dives.ssrf"));
  ASSERT_TRUE(ssrf.errors.empty());
  const LoggedDive& first = ssrf.dives[0];
  EXPECT_DOUBLE_EQ(first.gases[0].o2, 32);
  EXPECT_DOUBLE_EQ(*first.tanks[1].volume, 7);
  ASSERT_EQ(first.switches.size(), 1u);
  EXPECT_DOUBLE_EQ(first.switches[0].time, 24.5);
  EXPECT_EQ(first.switches[0].gas, 1u);
  EXPECT_DOUBLE_EQ(first.samples[1].time, 0.5);  // "0:30 min"
  ASSERT_EQ(first.samples[0].pressures.size(), 1u);
  EXPECT_DOUBLE_EQ(first.samples[0].pressures[0].pressure, 210);
  // A cylinder without an oxygen figure holds air.
  EXPECT_DOUBLE_EQ(ssrf.dives[1].gases[0].o2, 21);
}

// The replay of a planned dive's own schedule ends with the planner's own tissues: the planner
// loads each of its segments through the tissue model, the replay each logged piece, and with
// travel times that are whole minutes both see the same profile.
TEST(Replay, EndTissuesOfAPlannedProfileEqualThePlannersLoading) {
  using testing::airAnd;
  using testing::ean50Stage;
  DivePlanInput input;
  input.maxDepth = 45;
  input.bottomTime = 25;
  input.tanks = airAnd({ean50Stage()});
  // The speeds are picked so that travel takes whole minutes: 45 m at 15 m/min is 3 minutes, and
  // any climb by a multiple of 3 m is whole at 3 m/min. Other speeds can trip the assertion on the
  // segment end times.
  input.diverProfile.descentSpeed = 15;
  input.diverProfile.ascentSpeed = 3;
  input.diverProfile.ascentSpeedBetweenDecoStops = 3;
  input.diverProfile.gasSwitchDuration = 1;
  const DivePlanResult plan = calculateDivePlan(input);
  ASSERT_TRUE(plan.isValid);
  ASSERT_FALSE(plan.gasSwitches.empty());

  LoggedDive dive;
  dive.index = 1;
  // The gases keep the order of the plan's tanks. The plan names gases by id while the log refers
  // to them by index, so the lambda below translates between the two.
  for (const Tank& tank : input.tanks) {
    dive.gases.push_back({tank.gas.id, tank.gas.name, tank.gas.o2, tank.gas.he});
  }
  const auto gasIndex = [&](const std::string& id) {
    for (std::size_t g = 0; g < dive.gases.size(); ++g) {
      if (dive.gases[g].id == id) return g;
    }
    // A fatal assertion can't be used here, since it returns without a value and this lambda
    // returns an index. The failure is recorded and index 0 keeps the test running.
    ADD_FAILURE() << "unknown gas " << id;
    return std::size_t{0};
  };
  dive.firstGas = gasIndex(plan.segments.front().gasId);
  // The opening sample at the surface gives the first segment its start. After that each segment
  // adds just its end, because its start is the sample before it.
  dive.samples.push_back({0, 0, {}});
  for (const PlanSegment& segment : plan.segments) {
    ASSERT_EQ(segment.endTime, std::round(segment.endTime)) << "travel times must be whole";
    // A segment that ends at the time of the last sample adds nothing, so the sample times rise
    // strictly and no piece of zero length is created.
    if (segment.endTime > dive.samples.back().time) {
      dive.samples.push_back({segment.endTime, segment.endDepth, {}});
    }
    // The switch is logged at the end of the segment that carries it. The replay loads a piece on
    // the gas breathed at its start, so the new gas counts from the next piece on.
    if (segment.toGasId) dive.switches.push_back({segment.endTime, gasIndex(*segment.toGasId)});
  }

  const LoggedDiveReplay replay = replayLoggedDive(dive, input.diverProfile);
  ASSERT_TRUE(replay.isValid);
  ASSERT_TRUE(replay.finalTissueState && plan.finalTissueState);
  // The two sides may add up the same profile in different steps, so the tissues get a little room
  // for rounding. The oxygen figures below are compared exactly.
  expectSameTissues(*replay.finalTissueState, *plan.finalTissueState, 1e-9);
  EXPECT_EQ(replay.cnsOxygenPercent, plan.cnsOxygenPercent);
  EXPECT_EQ(replay.otuUnits, plan.otuUnits);
  EXPECT_DOUBLE_EQ(replay.runtime, plan.totalRuntime);
  EXPECT_EQ(replay.gasSwitches.size(), plan.gasSwitches.size());
  // Dived as planned, the dive never breaks the ceiling of the plan's own settings.
  EXPECT_TRUE(replay.ceilingViolations.empty());
  // At a stop the diver may sit right on the limit, so the small margin keeps rounding from
  // failing the test.
  EXPECT_LE(replay.maxGradientFactor, input.diverProfile.gfHigh + 1e-9);
}

// A switch between two samples splits the piece at its minute; each piece is loaded on the gas
// breathed at its start.
TEST(Replay, LoadsEachPieceOnItsGasAndSplitsAtASwitch) {
  // The last leg climbs from 30 m to 6 m in 4 minutes, or 6 m/min. The switch at minute 23 comes 3
  // minutes into it, at 30 - 3 x 6 = 12 m, a depth that no sample gives.
  const std::string log =
      subsurfaceLog({{"0:00", "0"}, {"2:00", "30"}, {"20:00", "30"}, {"24:00", "6"}},
                    "<cylinder o2='21%' /><cylinder o2='50%' />",
                    "<event time='23:00 min' name='gaschange' cylinder='1' />");
  const LoggedDiveReplay replay = replayLoggedDive(log, 1, PlannerSettings{});
  ASSERT_TRUE(replay.isValid) << replay.errors[0].message;

  const GasMix air = createGasMix(21, 0, true, false);
  const GasMix ean50 = createGasMix(50, 0, true, false);
  // The expected state is loaded by hand, each step starting from the tissues of the one before: 2
  // minutes down at 15 m/min, 18 minutes at 30 m, 3 minutes up to 12 m on air and 1 minute up to 6
  // m on EAN50. That adds up to the log's 24 minutes.
  TissueState expected = createTissueState();
  expected = loadDepthChange(expected, 0, 30, 15, air);
  expected = loadConstantDepth(expected, 30, 18, air);
  expected = loadDepthChange(expected, 30, 12, 6, air);
  expected = loadDepthChange(expected, 12, 6, 6, ean50);
  expectSameTissues(*replay.finalTissueState, expected, 1e-12);

  ASSERT_EQ(replay.gasSwitches.size(), 1u);
  EXPECT_DOUBLE_EQ(replay.gasSwitches[0].time, 23);
  EXPECT_DOUBLE_EQ(replay.gasSwitches[0].depth, 12);
  // The event counts cylinders from 0 and the generated ids count from 1, so cylinder='1' in the
  // log is "cylinder-2" here.
  EXPECT_EQ(replay.gasSwitches[0].toGasId, "cylinder-2");
  // Four samples give five points, because the switch inserts one of its own at minute 23. That is
  // the point at index 3, and it already carries the new gas.
  ASSERT_EQ(replay.points.size(), 5u);
  EXPECT_EQ(replay.points[3].gasId, "cylinder-2");
  // The pressure at 12 m is 12 / 10 + 1 = 2.2 bar, and half of it is oxygen: 1.1 bar.
  EXPECT_NEAR(replay.points[3].ppo2, 1.1, 1e-12);  // EAN50 at 12 m
  EXPECT_DOUBLE_EQ(replay.maxDepth, 30);
  // Mean depth: (15 x 2 + 30 x 18 + 18 x 4) / 24 minutes.
  EXPECT_NEAR(replay.avgDepth, (30.0 + 540 + 72) / 24, 1e-12);
}

TEST(Replay, MarksWhereTheDiverWasAboveTheCeiling) {
  const std::string log = fixture("two-dives.uddf");
  // Dive 2 leaves 30 m after 30 minutes straight for the surface.
  const LoggedDiveReplay skipped = replayLoggedDive(log, 2, PlannerSettings{});
  ASSERT_TRUE(skipped.isValid);
  ASSERT_FALSE(skipped.ceilingViolations.empty());
  const CeilingViolation& last = skipped.ceilingViolations.back();
  // The last violation runs to minute 33, the end of the dive, so a violation that is still open
  // when the samples run out has to be closed at the final sample.
  EXPECT_DOUBLE_EQ(last.endTime, 33);
  EXPECT_GT(last.maxExcess, 0);
  EXPECT_TRUE(skipped.points.back().ceilingViolated);
  EXPECT_GT(skipped.surfacingGradientFactor, 70);
  EXPECT_DOUBLE_EQ(skipped.surfacingGradientFactor, skipped.points.back().gradientFactor);
  // The flag has to agree with the depths at every point, in both directions. The comparison is
  // strict, so a diver exactly at the ceiling is not in violation.
  for (const ReplayPoint& point : skipped.points) {
    EXPECT_EQ(point.ceilingViolated, point.depth < point.ceiling) << "minute " << point.time;
  }
  // Dive 1 waits at its stops: no violation at GF 30/70, decompression counted at the stops.
  const LoggedDiveReplay staged = replayLoggedDive(log, 1, PlannerSettings{});
  ASSERT_TRUE(staged.isValid);
  EXPECT_TRUE(staged.ceilingViolations.empty());
  EXPECT_GT(staged.decoTime, 0);
  // The dive lasts 49 minutes, so the bound is the 27 minutes left after minute 22. Counting
  // bottom time as decompression would push the figure past it.
  EXPECT_LE(staged.decoTime, 49 - 22);
  EXPECT_LE(staged.surfacingGradientFactor, 70);
  // The same dive under stricter factors breaks the ceiling.
  PlannerSettings strict;
  strict.gfLow = 10;
  strict.gfHigh = 20;
  EXPECT_FALSE(replayLoggedDive(log, 1, strict).ceilingViolations.empty());
}

TEST(Replay, GasPerTankFromTheLoggedPressures) {
  const LoggedDiveReplay replay = replayLoggedDive(fixture("two-dives.uddf"), 1, PlannerSettings{});
  ASSERT_EQ(replay.tanks.size(), 2u);
  EXPECT_EQ(replay.tanks[0].gasId, "air");
  EXPECT_DOUBLE_EQ(*replay.tanks[0].usedPressure, 140);  // 230 - 90 bar
  // Used gas is the tank volume times the pressure drop, 24 l x 140 bar = 3360 l. The Subsurface
  // dive below works the same way, with 7 l x 50 bar = 350 l.
  EXPECT_DOUBLE_EQ(*replay.tanks[0].usedLitres, 24 * 140);
  const LoggedDiveReplay ssrf = replayLoggedDive(fixture("two-dives.ssrf"), 1, PlannerSettings{});
  EXPECT_DOUBLE_EQ(*ssrf.tanks[1].usedLitres, 7 * 50);
}

TEST(GradientFactor, MatchesTheCeilingAtTheCeilingsOwnFactor) {
  const GasMix air = createGasMix(21, 0, true, false);
  const TissueState state = loadConstantDepth(createTissueState(), 40, 20, air);
  // The two functions are checked as inverses: the ceiling for a factor is the depth at which the
  // tissues reach exactly that factor. Changing the formula in one of them without the other fails
  // here.
  for (const double gf : {30.0, 70.0, 100.0}) {
    const double ceiling = ceilingDepth(state, gf);
    // The round trip needs a ceiling below the surface. A ceiling held at 0 would not pin down the
    // factor that produced it.
    ASSERT_GT(ceiling, 0);
    EXPECT_NEAR(gradientFactorReached(state, ceiling), gf, 1e-9) << "GF " << gf;
  }
  // Tissues with no pressure above ambient give exactly 0 rather than a negative factor.
  EXPECT_DOUBLE_EQ(gradientFactorReached(createTissueState(), 0), 0);
  EXPECT_DOUBLE_EQ(gradientFactorReached(state, 40), 0);  // nothing above ambient at the bottom
}

TEST(Replan, StartsFromTheReplayedTissuesAtThatMinute) {
  const std::string log = fixture("two-dives.uddf");
  const LoggedDiveReplan replan = replanFromLoggedDive(log, 1, 20, std::nullopt, PlannerSettings{});
  ASSERT_TRUE(replan.isValid);
  ASSERT_TRUE(replan.plan && replan.input);
  EXPECT_DOUBLE_EQ(replan.depth, 40);
  EXPECT_EQ(replan.gasId, "air");
  EXPECT_TRUE(replan.plan->isValid);
  EXPECT_GT(replan.plan->totalDecoTime, 0);
  // The log cut at minute 20 replays to the tissues the plan starts with.
  DiveLog read = readDiveLog(log);
  // The dive is copied and then cut, so the replay sees a log that simply stops. Both filters use
  // a strict comparison, which keeps a sample at minute 20 itself and drops the switch at minute
  // 24.5.
  LoggedDive cut = read.dives[0];
  std::erase_if(cut.samples, [](const LoggedSample& s) { return s.time > 20; });
  std::erase_if(cut.switches, [](const LoggedSwitch& s) { return s.time > 20; });
  const LoggedDiveReplay upTo = replayLoggedDive(cut, PlannerSettings{});
  // The tolerance is 0 because both paths should run the same loading steps on the same samples,
  // which leaves no rounding difference to allow for.
  expectSameTissues(*replan.input->previousDiveTissues, *upTo.finalTissueState, 0);
  ASSERT_TRUE(replan.plan->tissueStateAtMaxDepth);
  // The tissues at maximum depth equal the starting ones, so the new plan adds no bottom time
  // before its ascent. Oxygen exposure up to that minute is carried over as well.
  expectSameTissues(*replan.plan->tissueStateAtMaxDepth, *upTo.finalTissueState, 0);
  EXPECT_EQ(replan.plan->residualCnsPercent, upTo.cnsOxygenPercent);
  // Tanks from the log: the gas breathed first, at its pressure at minute 20; EAN50 for the stops.
  ASSERT_EQ(replan.input->tanks.size(), 2u);
  EXPECT_EQ(replan.input->tanks[0].id, "t-back");
  // The tank starts at its pressure at minute 20, not at the 230 bar of the dive's start, so the
  // plan works with the gas that is left.
  EXPECT_DOUBLE_EQ(replan.input->tanks[0].startPressure, 140);
  EXPECT_DOUBLE_EQ(replan.input->tanks[0].volume, 24);
  EXPECT_TRUE(replan.input->tanks[1].gas.isDecoGas);
}

// Every unusable input comes back as one error with its code and figures, never as a throw.
TEST(DiveLog, RefusesBadInputWithACodeAndItsFigures) {
  const std::string ok = "<cylinder o2='32%' />";
  struct Case {
    const char* name;
    std::string text;
    const char* code;
    MessageParams params;
  };
  // The head stops inside an open samples element and the tail closes it, so a case supplies just
  // its waypoints. Oxygen is a fraction here, 0.21, where the Subsurface cylinders use percent.
  const std::string uddfHead =
      "<uddf version='3.2.1'><gasdefinitions><mix id='m'><o2>0.21</o2></mix></gasdefinitions>"
      "<profiledata><repetitiongroup><dive><samples>";
  const std::string uddfTail = "</samples></dive></repetitiongroup></profiledata></uddf>";
  // Both figures are passed as text so that a case can put in something that is not a number. The
  // time is in seconds, so "60" is minute 1.
  const auto waypoint = [](const char* seconds, const char* depth) {
    return std::string("<waypoint><divetime>") + seconds + "</divetime><depth>" + depth +
           "</depth></waypoint>";
  };
  std::string manySamples = "<divelog version='3'><dives><dive>" + ok + "<divecomputer>";
  // The loop includes its upper bound and so writes one sample too many. The last one, at 100000 s
  // or about 1667 minutes, is also past the 1440-minute limit, so the expected code requires the
  // count to be checked before the times.
  for (std::size_t i = 0; i <= kMaxLogSamples; ++i) {
    manySamples += "<sample time='" + std::to_string(i) + " s' depth='1 m'/>";
  }
  manySamples += "</divecomputer></dive></dives></divelog>";
  // Dives and samples in the figures count from 1, and times are in minutes in both formats. The
  // first 120 characters of the truncated log end inside its first sample tag. The oversized text
  // is nothing but spaces, which is no XML either, so the size has to be checked before parsing.
  const Case cases[] = {
      {"truncated XML",
       subsurfaceLog({{"0:00", "0"}, {"1:00", "10"}}).substr(0, 120),
       "LOG_MALFORMED_XML",
       {{"line", 1}}},
      {"malformed XML",
       "<divelog>\n<dives>\n<dive></dives></divelog>",
       "LOG_MALFORMED_XML",
       {{"line", 3}}},
      {"not a log", "<html><body/></html>", "LOG_UNKNOWN_FORMAT", {}},
      {"unknown UDDF version",
       "<uddf version='4.0.0'/>",
       "LOG_UNSUPPORTED_VERSION",
       {{"format", "uddf"}, {"version", "4.0.0"}}},
      {"unknown Subsurface version",
       "<divelog version='9'/>",
       "LOG_UNSUPPORTED_VERSION",
       {{"format", "subsurface"}, {"version", "9"}}},
      {"no dives", "<divelog version='3'><dives/></divelog>", "LOG_NO_DIVES", {}},
      {"dive without samples", subsurfaceLog({}), "LOG_NO_SAMPLES", {{"dive", 1}}},
      {"dive without gases",
       subsurfaceLog({{"0:00", "0"}, {"1:00", "10"}}, ""),
       "LOG_NO_GASES",
       {{"dive", 1}}},
      {"samples out of order",
       subsurfaceLog({{"0:00", "0"}, {"2:00", "10"}, {"1:00", "12"}}),
       "LOG_SAMPLES_OUT_OF_ORDER",
       {{"dive", 1}, {"sample", 3}, {"time", 1}, {"previousTime", 2}}},
      {"negative depth",
       subsurfaceLog({{"0:00", "0"}, {"1:00", "-3"}}),
       "LOG_DEPTH_OUT_OF_RANGE",
       {{"dive", 1}, {"sample", 2}, {"depth", -3}, {"max", 350}}},
      {"2,000 m",
       uddfHead + waypoint("0", "0") + waypoint("60", "2000") + uddfTail,
       "LOG_DEPTH_OUT_OF_RANGE",
       {{"dive", 1}, {"sample", 2}, {"depth", 2000}, {"max", 350}}},
      {"two days long",
       subsurfaceLog({{"0:00", "0"}, {"3000:00", "10"}}),
       "LOG_TIME_OUT_OF_RANGE",
       {{"dive", 1}, {"sample", 2}, {"time", 3000}, {"max", 1440}}},
      {"depth not a number",
       subsurfaceLog({{"0:00", "0"}, {"1:00", "deep"}}),
       "LOG_INVALID_VALUE",
       {{"dive", 1}, {"sample", 2}, {"field", "depth"}, {"value", "deep m"}}},
      {"UDDF time not a number",
       uddfHead + waypoint("soon", "3") + uddfTail,
       "LOG_INVALID_VALUE",
       {{"dive", 1}, {"sample", 1}, {"field", "time"}, {"value", "soon"}}},
      {"gas of no mix",
       subsurfaceLog({{"0:00", "0"}, {"1:00", "10"}}, "<cylinder o2='80%' he='40%'/>"),
       "LOG_INVALID_GAS",
       {{"dive", 1}, {"gas", "cylinder-1"}, {"o2", 80}, {"he", 40}}},
      {"switch to an unknown gas",
       uddfHead +
           "<waypoint><divetime>0</divetime><depth>0</depth><switchmix ref='nope'/></waypoint>" +
           uddfTail,
       "LOG_UNKNOWN_GAS",
       {{"dive", 1}, {"ref", "nope"}}},
      {"too many samples", manySamples, "LOG_TOO_MANY_SAMPLES", {{"dive", 1}, {"max", 100000}}},
      {"above the size cap",
       std::string(kMaxLogBytes + 1, ' '),
       "LOG_TOO_LARGE",
       {{"maxMegabytes", 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoggedDiveReplay replay = replayLoggedDive(c.text, 1, PlannerSettings{});
    EXPECT_FALSE(replay.isValid);
    ASSERT_EQ(replay.errors.size(), 1u);
    EXPECT_EQ(replay.errors[0].code, c.code) << replay.errors[0].message;
    // The figures are compared as a whole, so an extra, missing or renamed parameter fails as
    // surely as a wrong value.
    EXPECT_EQ(replay.errors[0].params, c.params) << replay.errors[0].message;
    EXPECT_FALSE(replay.errors[0].message.empty());
    // A refused log leaves no partial result behind, even when the samples before the bad one were
    // readable.
    EXPECT_TRUE(replay.points.empty());
    EXPECT_FALSE(replay.finalTissueState);
  }
}

TEST(Replan, RefusesAMinuteOutsideTheDiveOrAtTheSurface) {
  const std::string log = fixture("two-dives.uddf");
  struct Case {
    double minute;
    const char* code;
  };
  // The dive runs from minute 0 to 49. Minutes -1 and 50 lie outside it, while 0 and 49 are inside
  // but at the surface, where there is no ascent to plan, so they get a code of their own.
  for (const Case& c :
       {Case{-1, "REPLAN_MINUTE_OUT_OF_RANGE"}, Case{50, "REPLAN_MINUTE_OUT_OF_RANGE"},
        Case{0, "REPLAN_AT_SURFACE"}, Case{49, "REPLAN_AT_SURFACE"}}) {
    const LoggedDiveReplan replan = replanFromLoggedDive(log, 1, c.minute, std::nullopt, {});
    EXPECT_FALSE(replan.isValid) << c.minute;
    ASSERT_EQ(replan.errors.size(), 1u) << c.minute;
    EXPECT_EQ(replan.errors[0].code, c.code) << c.minute;
    EXPECT_FALSE(replan.plan) << c.minute;
  }
  // The dive number is checked against the log, and the error reports both the number asked for
  // and the two dives there are.
  const LoggedDiveReplan other = replanFromLoggedDive(log, 3, 10, std::nullopt, {});
  ASSERT_EQ(other.errors.size(), 1u);
  EXPECT_EQ(other.errors[0].code, "LOG_DIVE_NOT_FOUND");
  EXPECT_EQ(other.errors[0].params, (MessageParams{{"dive", 3}, {"count", 2}}));
}

TEST(ReplayDispatch, AnswersThroughTheCallTable) {
  const std::string log = fixture("two-dives.ssrf");
  const nlohmann::json listed = nlohmann::json::parse(
      callFunction("listLoggedDives", nlohmann::json{{"log", log}}.dump()).json);
  ASSERT_EQ(listed["dives"].size(), 2u);
  // The array position counts from 0 and the dive's own index from 1. The index is what the replay
  // call below takes as its dive.
  EXPECT_EQ(listed["dives"][1]["index"], 2);
  const CallResult replayed = callFunction(
      "replayLoggedDive",
      nlohmann::json{{"log", log}, {"dive", 2}, {"settings", {{"gfLow", 40}, {"gfHigh", 85}}}}
          .dump());
  ASSERT_TRUE(replayed.ok) << replayed.json;
  const nlohmann::json replay = nlohmann::json::parse(replayed.json);
  EXPECT_EQ(replay["isValid"], true);
  EXPECT_EQ(replay["finalTissueState"]["n2"].size(), 16u);
  // A request of the wrong shape, here a number for the log, fails the call itself. A log that is
  // text but can't be read is a successful call whose result carries the error, so callers have to
  // check both.
  const CallResult bad = callFunction("replayLoggedDive", R"({"log": 3})");
  EXPECT_FALSE(bad.ok);
  const CallResult unusable = callFunction("replayLoggedDive", R"({"log": "<nope"})");
  ASSERT_TRUE(unusable.ok);
  EXPECT_EQ(nlohmann::json::parse(unusable.json)["errors"][0]["code"], "LOG_MALFORMED_XML");
}

}  // namespace
}  // namespace vodozor
