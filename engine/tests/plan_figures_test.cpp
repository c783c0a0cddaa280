// The figures a plan result hands to every screen, so that no screen derives them again: message
// parameters, the gas a switch goes to, each segment's ppO2 and the maxima from it, the two deco
// times, the tanks' remaining figures, the emergency panel's state and turn pressure, the bailout
// state, the previous dive's oxygen and the verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plan_test_support.hpp"
#include "vodozor/contingencies.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/oxygen.hpp"
#include "vodozor/rebreather.hpp"
#include "vodozor/verdict.hpp"

namespace vodozor {
namespace {

using namespace vodozor::testing;
using nlohmann::json;

// Builds a closed-circuit input whose maximum depth and bottom time follow from its levels, so the
// two cannot disagree. The supply cylinders are 3 L at 200 bar with a 50 bar reserve: 600 L each,
// 150 L of it reserve, which the tank figures below rely on.
DivePlanInput rebreather(std::vector<DiveLevel> levels, const GasMix& diluent) {
  DivePlanInput input;
  input.levels = std::move(levels);
  // The loop must read input.levels, because the parameter has been moved from by now.
  for (const DiveLevel& l : input.levels) {
    input.maxDepth = std::max(input.maxDepth, l.depth);
    input.bottomTime += l.duration;
  }
  input.circuitType = kClosedCircuit;
  CcrConfig ccr;
  ccr.diluent = diluent;
  ccr.diluentTank = createTank(diluent, 3, 200, 50, "Diluent");
  ccr.o2Tank = createTank(createGasMix(100, 0, false, false), 3, 200, 50, "O₂ Supply");
  input.ccrConfig = ccr;
  return input;
}

// Returns the first message with the code, or null if there is none. The pointer refers into the
// vector passed in, so the plan that owns it must be kept in a variable while the pointer is used.
const PlanMessage* find(const std::vector<PlanMessage>& messages, const std::string& code) {
  for (const auto& m : messages) {
    if (m.code == code) return &m;
  }
  return nullptr;
}

// nlohmann sorts object keys, so the text does not depend on the order in which the parameters
// were added and can be compared as a string.
std::string paramsText(const MessageParams& params) { return json(params).dump(); }

// The 60 m trimix dive of the reported case: twin 12 L Tx18/45 at 232 bar, EAN50 and oxygen.
DivePlanInput sixtyMetreTrimix() {
  return dive(60, 20,
              {tank(bottomGas(18, 45, "Tx18/45"), 12, 232),
               tank(bottomGas(18, 45, "Tx18/45"), 12, 232), ean50Stage(), oxygenStage()});
}

TEST(PlanMessages, CarryTheFiguresOfTheirTextByName) {
  struct Case {
    const char* name;
    DivePlanInput input;
    const char* code;
    const char* params;  // the whole params object
  };
  // The expected figures can be worked out by hand. Air at 60 m gives 7 bar × 0.21 = 1.47, above
  // the 1.4 limit, and the reserve of 600 L is 12 L × 50 bar. Tanks are numbered from 1 in the
  // parameters. The CNS case has no expected object, so it is checked against its details text
  // instead.
  const std::vector<Case> cases = {
      {"short back gas", dive(40, 40, {tank(bottomGas(21, 0, "Air"), 12, 200)}), "INSUFFICIENT_GAS",
       R"({"missing":6189,"reserve":600,"tankName":"Back Gas"})"},
      {"unsafe bottom gas", dive(60, 20, airAnd()), "UNSAFE_BOTTOM_GAS",
       R"({"gasName":"Air","maxDepth":60,"maxPpo2":1.4,"ppo2":1.47,"problem":"hyperoxic"})"},
      {"bad tank", dive(30, 20, {tank(bottomGas(21, 0, "Air"), 0, 200, 50, "Twin")}),
       "INVALID_TANK", R"({"field":"volume","max":1000,"tank":1,"tankName":"Twin"})"},
      {"bad setting", dive(30, 20, airAnd(), [](DivePlanInput& in) { in.diverProfile.gfLow = 0; }),
       "INVALID_SETTING", R"({"max":1000,"rule":"positiveAtMost","setting":"gfLow"})"},
      {"long oxygen stops",
       dive(
           60, 60,
           {tank(bottomGas(18, 45, "Tx18/45"), 50, 300), tank(decoGas(100, 0, "Oxygen"), 50, 300)}),
       "CNS_EXCEEDED", nullptr},
  };
  for (const Case& c : cases) {
    // Bad input does not throw: the plan comes back with the problem among its errors.
    const DivePlanResult plan = calculateDivePlan(c.input);
    const PlanMessage* message = find(plan.errors, c.code);
    // An ASSERT is needed because the pointer is dereferenced below; on failure it prints the
    // codes that were raised instead.
    ASSERT_NE(message, nullptr) << c.name << ": " << codes(plan.errors);
    if (c.params) {
      EXPECT_EQ(paramsText(message->params), c.params) << c.name;
    } else {
      // CNS: the figure of the details text.
      ASSERT_TRUE(message->details) << c.name;
      // The percentage must be held as an int: std::get<int> throws if the parameter holds a
      // double or a text.
      EXPECT_EQ(*message->details,
                "CNS = " + std::to_string(std::get<int>(message->params.at("cns").value)) + "%");
    }
  }
}

TEST(PlanMessages, EveryNumberInTheParamsIsWrittenInTheText) {
  // Over dives that raise most messages, each numeric parameter appears in the message or its
  // details exactly as the text writes it (shortest, or with two decimals for ppO2).
  const std::vector<DivePlanInput> inputs = {
      dive(40, 40, {tank(bottomGas(21, 0, "Air"), 12, 200)}),
      dive(60, 20, airAnd()),
      dive(400, 20000, {tank(bottomGas(21, 0, "Air"), 2000, 200, -1)},
           [](DivePlanInput& in) { in.diverProfile.decoStopsDistance = 0.5; }),
      rebreather({level(70, 20, 0)}, createGasMix(21, 0, true, false)),
      rebreather({level(60, 20, 0)}, createGasMix(21, 0, true, false)),
      [] {
        // rebreather() takes no function for changes, so a lambda called on the spot adjusts the
        // setpoints of this one input.
        DivePlanInput in = rebreather({level(40, 30, 0)}, createGasMix(10, 70, true, false));
        in.ccrConfig->setpoint = {0.3, 1.7, 0};
        return in;
      }(),
  };
  // Counts the comparisons made. Without it the test would pass with nothing checked if the dives
  // stopped raising messages.
  int checked = 0;
  for (const DivePlanInput& input : inputs) {
    const DivePlanResult plan = calculateDivePlan(input);
    std::vector<PlanMessage> all = plan.errors;
    all.insert(all.end(), plan.warnings.begin(), plan.warnings.end());
    for (const PlanMessage& m : all) {
      const std::string text = m.message + " " + m.details.value_or("");
      for (const auto& [name, param] : m.params) {
        // Text parameters, such as the problem "hyperoxic", are identifiers for the interface, and
        // the sentence need not repeat them.
        if (std::holds_alternative<std::string>(param.value)) continue;
        const double value = std::holds_alternative<int>(param.value)
                                 ? std::get<int>(param.value)
                                 : std::get<double>(param.value);
        // Either form will do: a depth is written as 60, while an oxygen pressure of 1.408 appears
        // as 1.41.
        const bool written = text.find(formatShortest(value)) != std::string::npos ||
                             text.find(formatMessageFixed(value, 2)) != std::string::npos;
        EXPECT_TRUE(written) << m.code << "." << name << " = " << value << " not in: " << text;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(PlanMessages, ParamsAreAlwaysWrittenAndReadBack) {
  const DivePlanResult plan =
      calculateDivePlan(dive(40, 40, {tank(bottomGas(21, 0, "Air"), 12, 200)}));
  const json written = plan;
  for (const auto& message : written.at("errors")) EXPECT_TRUE(message.at("params").is_object());
  // The plan goes to JSON, back to a struct and to JSON again. A field that is written but not
  // read would come back changed and make the two differ.
  EXPECT_EQ(json(written.get<DivePlanResult>()), written);

  // A message without params is still readable and gets an empty object when written again. A list
  // as a parameter value is refused with an exception, because values are texts or numbers.
  const json bare = json::parse(R"({"type":"warning","code":"X","message":"m"})");
  EXPECT_EQ(json(bare.get<PlanMessage>()).at("params"), json::object());
  EXPECT_THROW(json::parse(R"({"type":"warning","code":"X","message":"m","params":{"a":[1]}})")
                   .get<PlanMessage>(),
               std::exception);
}

TEST(GasSwitchSegments, NameTheGasSwitchedToAndShowItsPpo2) {
  struct Case {
    const char* name;
    DivePlanInput input;
    const char* switches;  // "depth from>to ppo2" of each switch segment
  };
  // The pressures are those of the new gas at the switch depth: 3.1 bar × 0.5 = 1.55 at 21 m, 1.6
  // × 1.0 at 6 m and 2.2 × 0.5 = 1.10 at 12 m.
  const std::vector<Case> cases = {
      {"air and EAN50", dive(40, 20, airAnd({ean50Stage()})), "21 Air>EAN50 1.55"},
      {"air, EAN50 and oxygen", dive(40, 20, airAnd({ean50Stage(), oxygenStage()})),
       "21 Air>EAN50 1.55 | 6 EAN50>Oxygen 1.60"},
      {"a level on EAN50",
       [] {
         DivePlanInput in = dive(30, 30, airAnd({ean50Stage()}));
         // The second level names its gas by id, and ids are random, so the dive has to be built
         // first and the id taken from its stage tank. The levels still add up to the 30 minutes
         // of the input. The switch is expected at that level's 12 m, not at 21 m.
         in.levels = {level(30, 20, 0), level(12, 10, 1, in.tanks[1].gas.id)};
         return in;
       }(),
       "12 Air>EAN50 1.10"},
  };
  for (const Case& c : cases) {
    const DivePlanResult plan = calculateDivePlan(c.input);
    std::string text;
    std::size_t index = 0;
    for (const PlanSegment& s : plan.segments) {
      // The target gas belongs to switch rows alone; a value on any other row fails here.
      if (s.type != phase::kGasSwitch) {
        EXPECT_FALSE(s.toGasId) << c.name;
        continue;
      }
      ASSERT_TRUE(s.toGasId && s.toGasName) << c.name;
      // The switch rows and plan.gasSwitches are walked side by side, the nth row against the nth
      // entry, so the index is checked before it is used.
      ASSERT_LT(index, plan.gasSwitches.size()) << c.name;
      const GasSwitch& sw = plan.gasSwitches[index++];
      // A switch row keeps the gas being left as its own gas and names the new one separately,
      // although its ppO2 is already that of the new gas.
      EXPECT_EQ(s.gasId, sw.fromGasId) << c.name;
      EXPECT_EQ(*s.toGasId, sw.toGasId) << c.name;
      join(text, " | ",
           n(s.startDepth) + " " + s.gasName + ">" + *s.toGasName + " " +
               formatMessageFixed(s.ppo2, 2));
    }
    EXPECT_EQ(text, c.switches) << c.name;
  }
}

TEST(SegmentPpo2, TheSummaryMaximaAreTheHighestRowsOfTheirRole) {
  struct Case {
    const char* name;
    DivePlanInput input;
    double maxPpo2, bottom, deco;
  };
  // At the bottom, air gives 5 × 0.21 = 1.05 at 40 m and 2.8 × 0.21 = 0.588 at 18 m; the trimix
  // gives 7 × 0.18 = 1.26 at 60 m. On air alone the highest decompression figure is again 0.588,
  // the value at 18 m. A dive without stops has a decompression maximum of 0.
  const std::vector<Case> cases = {
      // EAN50 breathed at 21 m: 1.55 in the switch row and in the summary.
      {"air and EAN50", dive(40, 20, airAnd({ean50Stage()})), 1.55, 1.05, 1.55},
      {"air and oxygen", dive(40, 20, airAnd({ean50Stage(), oxygenStage()})), 1.6, 1.05, 1.6},
      // Stops on the bottom gas count as decompression figures too.
      {"air only", dive(40, 20, airAnd()), 1.05, 1.05, 0.588},
      {"no stop", dive(18, 20, airAnd()), 0.588, 0.588, 0},
      {"trimix", sixtyMetreTrimix(), 1.6, 1.26, 1.6},
  };
  for (const Case& c : cases) {
    const DivePlanResult plan = calculateDivePlan(c.input);
    EXPECT_NEAR(plan.maxPpo2, c.maxPpo2, 1e-9) << c.name;
    EXPECT_NEAR(plan.maxBottomPpo2, c.bottom, 1e-9) << c.name;
    EXPECT_NEAR(plan.maxDecoPpo2, c.deco, 1e-9) << c.name;
    // The maximum is taken again from the rows, so a summary figure worked out by a route of its
    // own would show up as a difference.
    double highest = 0;
    for (const PlanSegment& s : plan.segments) {
      highest = std::max(highest, s.ppo2);
    }
    EXPECT_DOUBLE_EQ(plan.maxPpo2, highest) << c.name;
    // A point left without a figure would hold 0, which no breathable gas gives.
    for (const ProfilePoint& p : plan.profilePoints) EXPECT_GT(p.ppo2, 0) << c.name;
  }
}

TEST(DecoTimes, StopAndSwitchMinutesAddUpToTheTotal) {
  struct Case {
    const char* name;
    DivePlanInput input;
    double total, stops, switches;
  };
  // In each case the total is the stop minutes plus the switch minutes; with oxygen at 6 m, 12 + 1
  // = 13.
  const std::vector<Case> cases = {
      {"air only", dive(40, 20, airAnd()), 45, 45, 0},
      // The EAN50 switch at 21 m lies above the first stop: not deco time.
      {"EAN50 on the way up", dive(40, 20, airAnd({ean50Stage()})), 20, 20, 0},
      // The oxygen switch is made at the 6 m stop: one switch minute inside the deco time.
      {"oxygen at 6 m", dive(40, 20, airAnd({ean50Stage(), oxygenStage()})), 13, 12, 1},
      {"no decompression", dive(18, 20, airAnd()), 0, 0, 0},
  };
  for (const Case& c : cases) {
    const DivePlanResult plan = calculateDivePlan(c.input);
    EXPECT_DOUBLE_EQ(plan.totalDecoTime, c.total) << c.name;
    EXPECT_DOUBLE_EQ(plan.decoStopTime, c.stops) << c.name;
    EXPECT_DOUBLE_EQ(plan.decoSwitchTime, c.switches) << c.name;
    double rows = 0;
    for (const DecoStop& stop : plan.decoStops) rows += stop.duration;
    // The stop time is also the sum of the stops listed, so the table and the total agree. Switch
    // minutes are not part of any stop's duration.
    EXPECT_DOUBLE_EQ(plan.decoStopTime, rows) << c.name;
  }
  // The loop dive has no open-circuit gas switch in its deco time, so all of it is stop time.
  const DivePlanResult loop =
      calculateDivePlan(rebreather({level(40, 30, 0)}, createGasMix(21, 0, true, false)));
  EXPECT_DOUBLE_EQ(loop.decoStopTime, loop.totalDecoTime);
  EXPECT_DOUBLE_EQ(loop.decoSwitchTime, 0);
}

TEST(TankUsage, RemainingPercentCountsTheReserveAndLitresAboveReserveDoNot) {
  struct Case {
    const char* name;
    DivePlanInput input;
    std::size_t record;
    int percentRemaining, remainingAboveReserve;
  };
  const std::vector<Case> cases = {
      // 5568 L, 2469 L used: 3099 L left, 56 % of the content, 1899 L above the 1200 L reserve.
      {"back gas", dive(40, 20, airAnd({ean50Stage()})), 0, 56, 1899},
      // 2200 L, 1504 L left (68 %), 954 L above the 550 L reserve.
      {"EAN50 stage", dive(40, 20, airAnd({ean50Stage()})), 1, 68, 954},
      // More used than held: nothing left of either.
      {"short tank", dive(40, 40, {tank(bottomGas(21, 0, "Air"), 12, 200)}), 0, 0, 0},
      // 482 L of 2400 L left (20 %), within the 600 L reserve.
      {"into the reserve", dive(25, 20, {tank(bottomGas(21, 0, "Air"), 12, 200)}), 0, 20, 0},
  };
  for (const Case& c : cases) {
    const DivePlanResult plan = calculateDivePlan(c.input);
    // The record number is used as an index below, so a missing record must end the test here.
    ASSERT_GT(plan.tankConsumption.size(), c.record) << c.name;
    const TankUsage& usage = plan.tankConsumption[c.record];
    // The percentage is rounded to the nearest whole number: 3099 of 5568 L is 55.66 %, which
    // gives 56. The content is volume times pressure, here 24 L × 232 bar. Neither figure goes
    // below 0, even for a tank that was overdrawn.
    EXPECT_EQ(usage.percentRemaining, c.percentRemaining) << c.name << " " << usage.remaining;
    EXPECT_EQ(usage.remainingAboveReserve, c.remainingAboveReserve) << c.name;
  }
  const DivePlanResult loop =
      calculateDivePlan(rebreather({level(40, 30, 0)}, createGasMix(21, 0, true, false)));
  // Oxygen: 600 L, 53 L used (91 % left, 397 L above the 150 L reserve).
  EXPECT_EQ(loop.tankConsumption[0].percentRemaining, 91);
  // The first record of a loop dive is the oxygen cylinder.
  EXPECT_EQ(loop.tankConsumption[0].remainingAboveReserve, 397);
}

TEST(EmergencyPanel, StateTurnPressureAndWholeAscentTime) {
  struct Case {
    const char* name;
    DivePlanInput input;
    const char* status;
    std::optional<int> turnPressure;
    bool reachable;
    int sharedMinutes, wholeMinutes;
  };
  // The last tank figure lowers the reserve to 20 bar, or 480 L of this 24 L tank.
  const auto lowReserve = [](double depth, double minutes) {
    return dive(depth, minutes, {tank(bottomGas(21, 0, "Air"), 24, 232, 20)});
  };
  // The shared minutes run to the first gas switch, or to the surface if there is none, so both
  // times are equal on air alone, while with EAN50 they are 4 and 31. A turn pressure counts as
  // reachable when the tank's starting pressure covers it: 240 bar does not fit into a 232 bar
  // tank, 160 does.
  const std::vector<Case> cases = {
      // Every ascent piece is on shared air; 680 bar cannot be filled into a 232 bar tank.
      {"air only", dive(40, 20, airAnd()), "insufficient", 680, false, 54, 54},
      // Only the ascent to the switch is shared, the rows run to the surface.
      {"air and EAN50", dive(40, 20, airAnd({ean50Stage()})), "adequate", 160, true, 4, 31},
      {"no decompression", dive(18, 20, airAnd()), "adequate", 100, true, 4, 4},
      // Stops on air all the way: every minute is shared.
      {"a tank short of margin", lowReserve(25, 22), "marginal", 240, false, 19, 19},
      {"the reported trimix dive", sixtyMetreTrimix(), "insufficient", 380, false, 12, 60},
  };
  for (const Case& c : cases) {
    const DivePlanResult plan = calculateDivePlan(c.input);
    ASSERT_TRUE(plan.emergencyAnalysis) << c.name;
    const EmergencyAnalysis& e = *plan.emergencyAnalysis;
    EXPECT_EQ(e.status, c.status) << c.name;
    // Marginal still counts as adequate for the flag; insufficient is the one state that clears
    // it.
    EXPECT_EQ(e.isAdequate, e.status != std::string("insufficient")) << c.name;
    EXPECT_EQ(e.turnPressure, c.turnPressure) << c.name;
    EXPECT_EQ(e.turnPressureReachable, c.reachable) << c.name;
    EXPECT_EQ(e.emergencyAscentTime, c.sharedMinutes) << c.name;
    EXPECT_EQ(e.ascentTime, c.wholeMinutes) << c.name;
  }
  // A switched-off analysis: nothing to judge, no turn pressure.
  const DivePlanResult off = calculateDivePlan(dive(40, 20, airAnd(), [](DivePlanInput& in) {
    in.diverProfile.emergencyAnalysisEnabled = false;
  }));
  // The analysis is present even when switched off, so a reader can take its status without
  // testing for it. Only the turn pressure is left empty.
  EXPECT_EQ(off.emergencyAnalysis->status, "adequate");
  EXPECT_FALSE(off.emergencyAnalysis->turnPressure);
}

TEST(RebreatherLoop, AHyperoxicDiluentSetsTheLoopPpo2AndIsReported) {
  const GasMix air = createGasMix(21, 0, true, false);
  struct Case {
    const char* name;
    double depth;
    const char* warning;
    const char* error;
    double bottomPpo2;
  };
  // The loop breathes the higher of the setpoint and what the diluent alone gives. At 40 m the air
  // gives 1.05, so the 1.3 setpoint holds and the loop is 1.3 / 5 bar = 26 % oxygen. At 60 m the
  // air gives 7 × 0.21 = 1.47 and at 70 m 1.68, and the fraction is then the air's own 21 %.
  const std::vector<Case> cases = {
      {"air at 40 m", 40, "", "", 1.3},
      {"air at 60 m", 60, "DILUENT_HYPEROXIC", "", 1.47},
      {"air at 70 m", 70, "", "DILUENT_PPO2_EXCEEDED", 1.68},
  };
  for (const Case& c : cases) {
    const DivePlanResult plan = calculateDivePlan(rebreather({level(c.depth, 20, 0)}, air));
    // An empty text in the table means that the message must be absent, so both its presence and
    // its absence are checked.
    EXPECT_EQ(find(plan.warnings, "DILUENT_HYPEROXIC") != nullptr, *c.warning != 0) << c.name;
    EXPECT_EQ(find(plan.errors, "DILUENT_PPO2_EXCEEDED") != nullptr, *c.error != 0) << c.name;
    // The warning leaves the plan valid; the error does not, yet its rows are still calculated.
    EXPECT_EQ(plan.isValid, *c.error == 0) << c.name;
    ASSERT_FALSE(plan.segments.empty()) << c.name << ": the schedule stays visible";
    // With a single level the bottom row comes second; the type check below stops the test if that
    // order changes.
    const PlanSegment& bottom = plan.segments[1];
    ASSERT_EQ(bottom.type, phase::kBottom);
    EXPECT_NEAR(bottom.ppo2, c.bottomPpo2, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(*bottom.setpoint, 1.3) << c.name << ": the set value stays";
    EXPECT_NEAR(plan.maxBottomPpo2, c.bottomPpo2, 1e-9) << c.name;
    // The loop's oxygen fraction is the diluent's when the diluent alone exceeds the setpoint.
    EXPECT_NEAR(*bottom.equivalentO2, c.bottomPpo2 > 1.3 ? 21 : 26, 1e-9) << c.name;
    for (const ProfilePoint& p : plan.profilePoints) {
      // Each point is worked out again from its own depth and setpoint, so the curve and the table
      // follow the same rule on the way up too.
      EXPECT_NEAR(p.ppo2, loopPpo2(p.depth, *p.setpoint, air), 1e-12) << c.name;
    }
  }
  const DivePlanResult sixty = calculateDivePlan(rebreather({level(60, 20, 0)}, air));
  EXPECT_EQ(paramsText(find(sixty.warnings, "DILUENT_HYPEROXIC")->params),
            R"({"depth":60,"diluentName":"Air","ppo2":1.47,"setpoint":1.3})");
}

TEST(RebreatherLoop, ALastLevelAtTheFirstStopHasNoZeroLengthAscent) {
  const GasMix air = createGasMix(21, 0, true, false);
  // The last level is at 9 m and so is the first stop, which leaves nothing to climb between them.
  const DivePlanResult plan =
      calculateDivePlan(rebreather({level(40, 30, 0), level(9, 10, 1)}, air));
  ASSERT_FALSE(plan.decoStops.empty());
  EXPECT_EQ(plan.decoStops.front().depth, 9);
  for (const PlanSegment& s : plan.segments) {
    EXPECT_FALSE(s.type == phase::kAscent && s.startTime == s.endTime)
        << "ascent at " << s.startTime << " from " << s.startDepth;
  }
  // The stop follows the level straight away.
  const auto stop = std::find_if(plan.segments.begin(), plan.segments.end(),
                                 [](const PlanSegment& s) { return s.type == phase::kDecoStop; });
  // std::prev needs an element before the stop, so a stop in first place has to end the test here.
  ASSERT_NE(stop, plan.segments.begin());
  EXPECT_EQ(std::prev(stop)->type, phase::kBottom);
}

TEST(Bailout, StatusAgreesWithItsRequirements) {
  const GasMix trimix = createGasMix(18, 45, true, false);
  // Both stages have the same volume, 200 bar and a 50 bar reserve, which leaves 150 bar usable:
  // 1665 L from 11.1 L and 6000 L from 40 L. The volume alone therefore decides between the two
  // states.
  const auto withBailout = [&](double volume) {
    DivePlanInput input = rebreather({level(60, 20, 0)}, trimix);
    input.bailoutConfig =
        BailoutConfig{true,
                      {createTank(trimix, volume, 200, 50, "Tx18/45"),
                       createTank(createGasMix(50, 0, false, true, 1.6), volume, 200, 50, "EAN50")},
                      2};
    return input;
  };
  struct Case {
    const char* name;
    double volume;
    const char* status;
    const char* verdict;
  };
  // 11.1 L: EAN50 needs about 2972 L of 1665 L usable.
  const std::vector<Case> cases = {{"11.1 L stages", 11.1, "insufficient", "danger"},
                                   {"40 L stages", 40, "adequate", "caution"}};
  for (const Case& c : cases) {
    const DivePlanResult plan = calculatePlanWithBailout(withBailout(c.volume));
    ASSERT_TRUE(plan.bailoutResult) << c.name;
    EXPECT_EQ(plan.bailoutResult->status, c.status) << c.name;
    EXPECT_EQ(plan.verdict.level, c.verdict) << c.name;
    // The underscore is there because short is a C++ keyword.
    const bool short_ =
        std::any_of(plan.verdict.reasons.begin(), plan.verdict.reasons.end(),
                    [](const VerdictReason& r) { return r.code == "BAILOUT_GAS_INSUFFICIENT"; });
    EXPECT_EQ(short_, c.status == std::string("insufficient")) << c.name;
  }
  // Without tanks to plan on, the bailout is not adequate either.
  DivePlanResult rebreatherPlan = calculateDivePlan(rebreather({level(40, 30, 0)}, trimix));
  // An empty configuration must not pass as adequate merely because no tank fell short.
  const BailoutResult none = calculateBailoutPlan(rebreatherPlan, BailoutConfig{}, {}, {});
  EXPECT_EQ(none.status, "insufficient");
}

TEST(PreviousDive, ResidualOxygenIsCarriedAndAddedToThisDive) {
  struct Case {
    double cns, otu, interval;
    int residualCns, residualOtu;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // CNS halves every 90 minutes: 40 becomes 20, then 10 after 180, and 85 after 45 minutes is 85 ×
  // 0.707 = 60. OTU does not decay but is carried in full until 1440 minutes, when it drops to 0.
  // Negative and NaN figures count as nothing carried.
  const std::vector<Case> cases = {
      {40, 100, 0, 40, 100},  {40, 100, 90, 20, 100}, {40, 100, 180, 10, 100},
      {85, 250, 45, 60, 250}, {40, 100, 1440, 0, 0},  {40, 100, 1439, 0, 100},
      {-5, -5, 60, 0, 0},     {nan, nan, 60, 0, 0},   {40, 100, -30, 40, 100},
  };
  for (const Case& c : cases) {
    DivePlanInput input = dive(30, 20, airAnd());
    input.previousDiveCnsPercent = c.cns;
    input.previousDiveOtu = c.otu;
    input.surfaceIntervalMinutes = c.interval;
    // The −30 in the table is a marker and is not passed to the planner. With no interval given,
    // nothing decays and the full 40 is carried.
    if (c.interval < 0) input.surfaceIntervalMinutes.reset();  // absent: no interval
    const DivePlanResult plan = calculateDivePlan(input);
    const std::string label = n(c.cns) + "/" + n(c.interval);
    if (c.interval >= 0) {
      EXPECT_EQ(plan.residualCnsPercent, c.residualCns) << label;
      EXPECT_EQ(plan.residualOtu, c.residualOtu) << label;
    } else {
      EXPECT_EQ(plan.residualCnsPercent, 40) << label;
    }
    // The total is the sum of the two figures shown, so a screen that lists all three adds up
    // exactly.
    EXPECT_EQ(plan.totalCnsPercent, plan.residualCnsPercent + plan.cnsOxygenPercent) << label;
    EXPECT_EQ(plan.totalOtu, plan.residualOtu + plan.otuUnits) << label;
  }
  // A dive with no previous figures carries nothing, and its total is its own value.
  const DivePlanResult alone = calculateDivePlan(dive(30, 20, airAnd()));
  EXPECT_EQ(alone.residualCnsPercent, 0);
  EXPECT_EQ(alone.totalCnsPercent, alone.cnsOxygenPercent);
}

// Keeps the order of the reasons, so comparing this text also checks that the worst ones come
// first.
std::string reasonsText(const Verdict& verdict) {
  std::string text;
  for (const VerdictReason& r : verdict.reasons) join(text, " ", r.level + ":" + r.code);
  return text;
}

TEST(Verdict, OneLevelFromEveryCheckWorstFirst) {
  struct Case {
    const char* name;
    DivePlanInput input;
    const char* level;
    const char* reasons;
  };
  // The returned lambda outlives this call, so it must capture by value. An interval of 0 means no
  // decay, so the previous figures count in full.
  const auto previous = [](double cns, double otu) {
    return [=](DivePlanInput& in) {
      in.previousDiveCnsPercent = cns;
      in.previousDiveOtu = otu;
      in.surfaceIntervalMinutes = 0;
    };
  };
  const auto lowReserve = [](double depth, double minutes) {
    return dive(depth, minutes, {tank(bottomGas(21, 0, "Air"), 24, 232, 20)});
  };
  // The level is that of the first reason, because danger is listed before caution; no reasons at
  // all gives fine. The previous dive can decide alone: the same 18 m dive is fine by itself,
  // caution with 90 % CNS carried over and danger with 150 %.
  const std::vector<Case> cases = {
      {"a short no-stop dive", dive(18, 20, airAnd()), "fine", ""},
      // The plan is valid and its bar was green, yet the buddy scenario runs out.
      {"the reported trimix dive", sixtyMetreTrimix(), "danger",
       "danger:EMERGENCY_GAS_INSUFFICIENT caution:GAS_DENSITY_HIGH"},
      {"short of back gas", dive(30, 30, {tank(bottomGas(21, 0, "Air"), 12, 200)}), "danger",
       "danger:INSUFFICIENT_GAS danger:EMERGENCY_GAS_INSUFFICIENT"},
      {"marginal emergency gas", lowReserve(25, 22), "caution", "caution:EMERGENCY_GAS_MARGINAL"},
      {"air at 40 m", dive(40, 20, airAnd({ean50Stage()})), "danger",
       "danger:GAS_DENSITY_HIGH caution:END_HIGH"},
      {"previous dive's CNS", dive(18, 20, airAnd(), previous(90, 0)), "caution",
       "caution:CNS_TOTAL_HIGH"},
      {"previous dive's CNS over the limit", dive(18, 20, airAnd(), previous(150, 0)), "danger",
       "danger:CNS_TOTAL_EXCEEDED"},
      {"the day's OTU", dive(18, 20, airAnd(), previous(0, 280)), "caution", "caution:OTU_HIGH"},
      {"a hyperoxic diluent", rebreather({level(60, 20, 0)}, createGasMix(21, 0, true, false)),
       "danger", "danger:END_HIGH danger:GAS_DENSITY_HIGH caution:DILUENT_HYPEROXIC"},
  };
  for (const Case& c : cases) {
    const DivePlanResult plan = calculateDivePlan(c.input);
    EXPECT_EQ(plan.verdict.level, c.level) << c.name << ": " << reasonsText(plan.verdict);
    // An empty text skips this comparison, so for the fine dive the level alone is checked.
    if (*c.reasons) {
      EXPECT_EQ(reasonsText(plan.verdict), c.reasons) << c.name;
    }
  }
}

TEST(Verdict, AnEmergencyAscentNeedingMoreThanTheTankHoldsNamesWhatIsMissing) {
  // 12 L of air at 30 m for 30 min: the shared-gas ascent needs more than the cylinder holds, so
  // the reason says how much is missing and never writes a negative content.
  const DivePlanResult plan =
      calculateDivePlan(dive(30, 30, {tank(bottomGas(21, 0, "Air"), 12, 200)}));
  const auto found =
      std::find_if(plan.verdict.reasons.begin(), plan.verdict.reasons.end(),
                   [](const VerdictReason& r) { return r.code == "EMERGENCY_GAS_INSUFFICIENT"; });
  ASSERT_NE(found, plan.verdict.reasons.end());
  const int needed = std::get<int>(found->params.at("totalNeeded").value);
  const int available = std::get<int>(found->params.at("available").value);
  // The difference has to be positive for the checks below to mean anything, so the test stops
  // here otherwise.
  ASSERT_GT(needed, available);
  EXPECT_TRUE(found->params.at("missing") == ParamValue(needed - available));
  // A space followed by a minus sign is how a negative number of litres would appear in the
  // sentence.
  EXPECT_EQ(found->message.find(" -"), std::string::npos) << found->message;
  EXPECT_NE(found->message.find(std::to_string(needed - available) + " L missing"),
            std::string::npos)
      << found->message;
}

TEST(Verdict, PpO2ThresholdsFollowTheSettings) {
  // EAN36 at 32 m breathes 1.51 bar: above a 1.4 limit by less than 0.2 (caution), above a 1.2
  // limit by more (danger), within a 1.6 limit.
  struct Case {
    double limit;
    const char* level;
  };
  // The mix gives 4.2 bar × 0.36 = 1.512 at 32 m. That is 0.112 above a limit of 1.4, so caution,
  // and 0.212 above 1.3, so danger.
  for (const Case& c : std::vector<Case>{{1.6, ""}, {1.4, "caution"}, {1.3, "danger"}}) {
    DivePlanInput input = dive(32, 10, {tank(bottomGas(36, 0, "EAN36"), 24, 232)},
                               [&](DivePlanInput& in) { in.diverProfile.activePpo2 = 1.6; });
    DivePlanResult plan = calculateDivePlan(input);
    ASSERT_TRUE(plan.isValid);
    // The plan is made with a 1.6 limit so that it is valid for every case. The limit is changed
    // afterwards, which works because judgePlan reads it from the input and not from the finished
    // plan.
    input.diverProfile.activePpo2 = c.limit;  // judged against another limit
    const Verdict verdict = judgePlan(plan, input);
    const auto reason =
        std::find_if(verdict.reasons.begin(), verdict.reasons.end(),
                     [](const VerdictReason& r) { return r.code == "PPO2_ABOVE_LIMIT"; });
    if (!*c.level) {
      EXPECT_EQ(reason, verdict.reasons.end()) << c.limit;
      // No reason was found, so the iterator is at the end and the lines below must not
      // dereference it.
      continue;
    }
    ASSERT_NE(reason, verdict.reasons.end()) << c.limit;
    EXPECT_EQ(reason->level, c.level) << c.limit;
    // The pressure is given rounded, 1.51 and not 1.512, and the keys are in alphabetical order.
    EXPECT_EQ(paramsText(reason->params),
              R"({"limit":)" + formatShortest(c.limit) + R"(,"phase":"bottom","ppo2":1.51})");
  }
}

TEST(Verdict, ThePlanWithItsBailoutCarriesTheBailoutsReasons) {
  const GasMix trimix = createGasMix(18, 45, true, false);
  DivePlanInput input = rebreather({level(60, 20, 0)}, trimix);
  input.bailoutConfig =
      BailoutConfig{true,
                    {createTank(trimix, 11.1, 200, 50, "Tx18/45"),
                     createTank(createGasMix(50, 0, false, true, 1.6), 11.1, 200, 50, "EAN50")},
                    2};
  // Both calls get the same input, bailout tanks included. The first does not judge them, so its
  // verdict lacks the bailout reason that the second one has.
  const DivePlanResult alone = calculateDivePlan(input);
  const DivePlanResult withBailout = calculatePlanWithBailout(input);
  EXPECT_EQ(reasonsText(alone.verdict), "caution:GAS_DENSITY_HIGH");
  EXPECT_EQ(reasonsText(withBailout.verdict),
            "danger:BAILOUT_GAS_INSUFFICIENT caution:GAS_DENSITY_HIGH");
  // The available litres are what lies above the reserve: 11.1 L × (200 − 50) bar = 1665. As a
  // danger this reason stands first, which is why front() finds it.
  EXPECT_EQ(paramsText(withBailout.verdict.reasons.front().params),
            R"({"available":1665,"gasName":"EAN50","needed":2972,"tankName":"EAN50"})");
  const json written = withBailout;
  EXPECT_EQ(written.at("verdict").at("level"), "danger");
  // The verdict and the bailout result must survive writing and reading as well, as the plain plan
  // does further up.
  EXPECT_EQ(json(written.get<DivePlanResult>()), written);
}

}  // namespace
}  // namespace vodozor
