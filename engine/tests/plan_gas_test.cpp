// Gas use per tank and reserve checks, the buddy-out-of-gas emergency analysis with the turn
// pressure, and oxygen exposure (CNS clock and OTU).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan_test_support.hpp"
#include "vodozor/consumption.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/emergency.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/oxygen.hpp"

namespace vodozor {
namespace {

using namespace vodozor::testing;

// "name used/available rem remaining pct% reserve ok|LOW"
std::string usageText(const TankUsage& u) {
  // Rows are compared as exact text, so a difference of one litre or one percent fails. The
  // percentage is taken of the gas above the reserve, not of the whole content: 3656 L out of 4800
  // - 1200 = 3600 L gives 102%.
  return u.tankName + " " + std::to_string(u.gasUsed) + "/" + std::to_string(u.gasAvailable) +
         " rem " + formatShortest(u.remaining) + " " + std::to_string(u.percentUsed) + "% res " +
         std::to_string(u.reserveGas) + (u.isAdequate ? " ok" : " LOW");
}

std::vector<std::string> usageTexts(const DivePlanResult& plan) {
  std::vector<std::string> texts;
  for (const auto& usage : plan.tankConsumption) texts.push_back(usageText(usage));
  return texts;
}

// Bottom tanks made together share one gas.
std::vector<Tank> twinSet(double volume, double pressure, const std::string& name1,
                          const std::string& name2) {
  // One mix object, id included, goes into both tanks, and the plan then reports them as a single
  // row. Stages built by separate calls keep a row each even with equal mixes.
  const GasMix air = bottomGas(21, 0, "Air");
  return {tank(air, volume, pressure, 50, name1), tank(air, volume, pressure, 50, name2)};
}

TEST(TankUsage, BottomTanksAndStagesOnTheAir40Dive) {
  struct Case {
    std::string name;
    std::vector<Tank> tanks;
    std::vector<std::string> usage;
    std::string details;  // of the INSUFFICIENT_GAS error, "" when adequate
    int total;
  };
  // The 600 L reserve expected below is 50 bar × 12 L. It leaves 1800 of the 2400 L to use, so a
  // need of 3656 L is 1856 L short, the figure in the error's details.
  const Tank single = tank(bottomGas(21, 0, "Air"), 12, 200);
  // The two EAN50 stages of the last case divide their gas by content, 2200 to 1050 L, which gives
  // 471 and 225 L. The back gas there has 3099 L left although 5568 - 2470 is 3098, so the
  // remaining litres are not derived from the rounded use.
  const std::vector<Case> cases{
      {"one small tank",
       {single},
       {"Back Gas 3656/2400 rem -1256 203% res 600 LOW"},
       "Missing 1856L (reserve: 600L)",
       3656},
      {"twin set",
       twinSet(12, 200, "Back Gas 1", "Back Gas 2"),
       {"Back Gas (2\u00d712L) 3656/4800 rem 1144 102% res 1200 LOW"},
       "Missing 56L (reserve: 1200L)",
       3656},
      {"custom names",
       twinSet(15, 200, "Main", "Main"),
       {"Main (2\u00d715L) 3656/6000 rem 2344 81% res 1500 ok"},
       "",
       3656},
      {"two EAN50 stages made separately",
       airAnd({ean50Stage(), tank(decoGas(50, 0, "EAN50"), 7, 150)}),
       {"Back Gas 2470/5568 rem 3099 57% res 1200 ok",
        "Stage EAN50 471/2200 rem 1729 29% res 550 ok",
        "Stage EAN50 225/1050 rem 825 32% res 350 ok"},
       "",
       3166},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DivePlanResult plan = calculateDivePlan(dive(40, 20, c.tanks));
    EXPECT_EQ(usageTexts(plan), c.usage);
    EXPECT_EQ(plan.totalGasUsed, c.total);
    if (c.details.empty()) {
      EXPECT_TRUE(plan.isValid);
    } else {
      EXPECT_FALSE(plan.isValid);
      ASSERT_EQ(codes(plan.errors), "INSUFFICIENT_GAS");
      EXPECT_EQ(plan.errors[0].message, "Insufficient gas in " + plan.tankConsumption[0].tankName);
      EXPECT_EQ(plan.errors[0].details, c.details);
    }
  }
}

TEST(TankUsage, LitresOfAPiece) {
  // Rate × minutes × ambient pressure, with 1 bar more for each 10 m: 20 × 10 × 4 = 800, and 15 ×
  // 3 × 1.5 = 67.5.
  EXPECT_DOUBLE_EQ(gasVolumeUsed(20, 10, 30), 800);
  EXPECT_DOUBLE_EQ(gasVolumeUsed(15, 3, 5), 67.5);
}

TEST(TankUsage, BookingFollowsTheMix) {
  const GasMix ean50 = decoGas(50, 0, "EAN50");
  const GasMix otherEan50 = bottomGas(50, 0, "Bottom EAN50");  // same mix, other id and role
  const std::vector<Tank> tanks{tank(bottomGas(21, 0, "Air"), 10, 100), tank(ean50, 10, 100),
                                tank(otherEan50, 10, 100)};
  TankLedger ledger(tanks);
  ledger.allocateTankConsumption(bottomGas(32, 0, "EAN32"), 500);  // nobody holds it: dropped
  EXPECT_EQ(ledger.booked(), (std::vector<double>{0, 0, 0}));
  ledger.allocateTankConsumption(bottomGas(21, 0, "Air"), 300);
  EXPECT_EQ(ledger.booked(), (std::vector<double>{300, 0, 0}));
  // Both EAN50 tanks share in proportion to what is left in them.
  ledger.allocateTankConsumption(ean50, 400);
  EXPECT_EQ(ledger.booked(), (std::vector<double>{300, 200, 200}));
  // The second argument starts the ledger with litres already booked. With 1200 and 1000 L booked
  // against 1000 L each, nothing is left to share by, and the 100 L goes to the first match,
  // raising 1200 to 1300 instead of being lost.
  TankLedger drained(tanks, {0, 1200, 1000});
  drained.allocateTankConsumption(ean50, 100);  // both empty: all to the first of them
  EXPECT_EQ(drained.booked(), (std::vector<double>{0, 1300, 1000}));
}

// The tank holds 12 × 50 = 600 L but its reserve is 12 × 60 = 720 L, so the usable gas is -120 L.
// Dividing by that would give a negative percentage; the expected figure is 100.
TEST(TankUsage, ReserveSwallowingTheContentCountsAsFullyUsed) {
  const DivePlanResult plan =
      calculateDivePlan(dive(18, 20, {tank(bottomGas(21, 0, "Air"), 12, 50, 60)}));
  ASSERT_FALSE(plan.tankConsumption.empty());
  EXPECT_EQ(plan.tankConsumption[0].percentUsed, 100);
  EXPECT_FALSE(plan.tankConsumption[0].isAdequate);
}

// "type from>to minutes litres"
std::string pieceText(const EmergencySegment& s) {
  return s.type + " " + n(s.fromDepth) + ">" + n(s.toDepth) + " " + n(s.duration) + " " +
         std::to_string(s.gasConsumed);
}

// "name normal+emergency=total/available margin% status"
std::string statusText(const EmergencyTankStatus& s) {
  return s.tankName + " " + std::to_string(s.normalUsage) + "+" + std::to_string(s.emergencyUsage) +
         "=" + std::to_string(s.totalNeeded) + "/" + std::to_string(s.available) + " " +
         std::to_string(s.margin) + "% " + s.status;
}

std::vector<std::string> statusTexts(const EmergencyAnalysis& e) {
  std::vector<std::string> texts;
  for (const auto& s : e.tankStatus) texts.push_back(statusText(s));
  return texts;
}

// Each case plans a dive and checks the analysis stored in the plan. The litres of a piece fit 80
// L/min times its minutes times the pressure at its mean depth: 40>18 has a mean of 29 m, so 80 ×
// 3 × 3.9 = 936. A margin is what is left after normal and emergency use as a share of the
// content: (5568 - 11216) / 5568 gives -101%.
TEST(Emergency, BuddyOutOfGasScenarios) {
  struct Case {
    std::string name;
    DivePlanInput input;
    int time;
    int total;
    std::vector<std::string> firstPieces;  // the leading pieces of the scenario
    std::vector<std::string> status;
    bool adequate;
    double turn;  // with the bottom tanks' volume and smallest reserve
  };
  DivePlanInput levels = dive(30, 30, airAnd({ean50Stage()}));
  levels.levels = {level(30, 20, 0), level(12, 10, 1, levels.tanks[1].gas.id)};
  const std::vector<Case> cases{
      {"air only",
       dive(40, 20, airAnd()),
       54,
       7560,
       {"ascent 40>18 3 936", "deco_stop 18>18 2 448"},
       {"Back Gas 3656+7560=11216/5568 -101% insufficient"},
       false,
       680},
      {"air with an EAN50 stage",
       dive(40, 20, airAnd({ean50Stage()})),
       4,
       1220,
       {"ascent 40>21 3 972", "gas_switch 21>21 1 248", "ascent 21>18 1 0"},
       {"Back Gas 2470+1220=3690/5568 34% adequate", "Stage EAN50 697+0=697/2200 68% adequate"},
       true,
       160},
      {"no-decompression dive",
       dive(18, 20, airAnd()),
       4,
       544,
       {"ascent 18>5 2 344", "ascent 5>0 2 200"},
       {"Back Gas 1349+544=1893/5568 66% adequate"},
       true,
       100},
      {"level on a decompression gas", levels, 0, 0, {}, {}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DivePlanResult plan = calculateDivePlan(c.input);
    ASSERT_TRUE(plan.emergencyAnalysis);
    const EmergencyAnalysis& e = *plan.emergencyAnalysis;
    EXPECT_TRUE(e.isEnabled);
    // The table's time, total and status columns are not compared for this case. The ascent 30>12
    // takes 80 × 2 × 3.1 = 496 L and the switch 80 × 1 × 2.2 = 176 L, together 672. The 2920 L on
    // EAN50 exceeds the 2200 L stage before normal use is even counted.
    if (c.name == "level on a decompression gas") {
      // The bottom gas pays for the ascent 30 -> 12 m and the switch; EAN50 for its level on.
      ASSERT_EQ(e.tankStatus.size(), 2u);
      EXPECT_EQ(e.tankStatus[0].emergencyUsage, 672);
      EXPECT_EQ(e.tankStatus[1].emergencyUsage, 2920);
      EXPECT_EQ(e.tankStatus[1].status, "insufficient");
      EXPECT_EQ(e.totalGasNeeded, 672 + 2920);
      EXPECT_FALSE(e.isAdequate);
      continue;
    }
    EXPECT_EQ(e.emergencyAscentTime, c.time);
    EXPECT_EQ(e.totalGasNeeded, c.total);
    // Keeps the loop's indexing in range. A scenario may be longer than the pieces listed, so only
    // a minimum count is required.
    ASSERT_GE(e.segments.size(), c.firstPieces.size());
    for (std::size_t i = 0; i < c.firstPieces.size(); ++i) {
      EXPECT_EQ(pieceText(e.segments[i]), c.firstPieces[i]);
    }
    EXPECT_EQ(statusTexts(e), c.status);
    EXPECT_EQ(e.isAdequate, c.adequate);
    // The expected figures equal twice the scenario litres over 24 L, plus the 50 bar reserve,
    // raised to a multiple of 10: 2 × 1220 / 24 + 50 = 151.7 becomes 160, while 7560 L lands on
    // 680 exactly.
    EXPECT_EQ(turnPressure(e.totalGasNeeded, 24, 50), c.turn);
  }
}

TEST(Emergency, StatusThresholdsAndSwitchingOff) {
  // A 10 L tank at 100 bar (1000 L) with a 20 bar reserve and no scenario litres.
  const std::vector<Tank> tanks{tank(bottomGas(21, 0, "Air"), 10, 100, 20)};
  for (const auto& [used, status] : std::vector<std::pair<int, std::string>>{
           {800, "adequate"}, {801, "insufficient"}, {700, "adequate"}, {799, "adequate"}}) {
    // The plan is built by hand and holds no scenario pieces, so the status rests on normal use:
    // 801 L leaves 199 L, one litre under the 200 L reserve.
    DivePlanResult plan;
    plan.tankConsumption.push_back(
        {kBottomGasCombinedId, "Back Gas", "Air", used, 1000, 1000.0 - used, 0, true, 200});
    const EmergencyAnalysis e = calculateEmergencyAnalysis(plan, tanks, PlannerSettings{});
    ASSERT_EQ(e.tankStatus.size(), 1u);
    EXPECT_EQ(e.tankStatus[0].status, status) << used;  // 800: remaining equals the reserve
  }
  DivePlanResult plan;
  plan.tankConsumption.push_back(
      {kBottomGasCombinedId, "Back Gas", "Air", 800, 1000, 200, 0, true, 0});
  const std::vector<Tank> noReserve{tank(bottomGas(21, 0, "Air"), 10, 100, 0)};
  EXPECT_EQ(calculateEmergencyAnalysis(plan, noReserve, {}).tankStatus[0].status,
            "adequate");  // margin of exactly 20 %
  // Only gasUsed changes while the row's remaining stays at 200, so the status has to follow
  // gasUsed. The margin drops from 20% to 19.9%, which is marginal and not insufficient because
  // there is no reserve to cut into.
  plan.tankConsumption[0].gasUsed = 801;
  EXPECT_EQ(calculateEmergencyAnalysis(plan, noReserve, {}).tankStatus[0].status, "marginal");

  PlannerSettings off;
  off.emergencyAnalysisEnabled = false;
  // This is the plan that was just marginal. Switched off, the analysis reports adequate and lists
  // no tanks, so isAdequate means something only together with isEnabled.
  const EmergencyAnalysis disabled = calculateEmergencyAnalysis(plan, noReserve, off);
  EXPECT_FALSE(disabled.isEnabled);
  EXPECT_TRUE(disabled.isAdequate);
  EXPECT_TRUE(disabled.tankStatus.empty());
}

TEST(Emergency, TurnPressureNeedsABottomVolume) {
  EXPECT_EQ(turnPressure(7560, 24, 50), 680);
  EXPECT_FALSE(turnPressure(1000, 0, 50));
  EXPECT_FALSE(turnPressure(1000, -12, 50));
}

TEST(Oxygen, CnsRatesByBand) {
  const std::vector<std::pair<double, double>> rates{
      {0.49, 0},           {0.5, 100.0 / 720}, {0.55, 100.0 / 720}, {0.6, 100.0 / 600},
      {0.7, 100.0 / 570},  {1.0, 100.0 / 390}, {1.2, 100.0 / 270},  {1.4, 100.0 / 150},
      {1.45, 100.0 / 135}, {1.6, 100.0 / 45},  {1.65, 100.0 / 45},  {2.0, 100.0 / 45}};
  // Each rate is 100% over a number of minutes, e.g. 150 at 1.4 bar. The values pin the edges:
  // 0.49 bar counts nothing while 0.5 already does, and above 1.6 bar the rate stays at 100/45.
  for (const auto& [ppo2, rate] : rates) EXPECT_DOUBLE_EQ(cnsPercentPerMinute(ppo2), rate) << ppo2;
}

TEST(Oxygen, ExposureOfTimedPieces) {
  EXPECT_NEAR(accumulateCns(1.4, 30, 0), 20, 1e-12);
  // 30 × ((1.4 - 0.5) / 0.5)^(5/6) = 48.96. At 1.0 bar the bracket is 1, so a minute counts as one
  // unit; at 0.5 bar it is 0, which leaves the 7 units passed in as they were.
  EXPECT_NEAR(accumulateOtu(1.4, 30, 0), 48.96, 5e-3);
  EXPECT_NEAR(accumulateOtu(1.0, 60, 0), 60, 1e-12);
  EXPECT_EQ(accumulateOtu(0.5, 60, 7), 7);
  EXPECT_NEAR(accumulateCns(0.5, 72, 0), 10, 1e-12);
  EXPECT_NEAR(accumulateOtu(1.6, 20, 0), 38.58, 5e-3);
  EXPECT_NEAR(accumulateCns(1.6, 20, 0), 44.44, 5e-3);
}

TEST(Oxygen, CnsLimitsOnThePlan) {
  // 6 m on oxygen: ppO2 1.6, 100/45 % per minute of the level.
  struct Case {
    double minutes;
    std::string errors;
    std::string warnings;
  };
  // The level alone gives 67% for 30 minutes, 82% for 37 and 104% for 47. In the last case the
  // error replaces the warning; the two are not reported together.
  for (const auto& c :
       std::vector<Case>{{30, "", ""}, {37, "", "CNS_HIGH"}, {47, "CNS_EXCEEDED", ""}}) {
    const DivePlanResult plan =
        calculateDivePlan(dive(6, c.minutes, {tank(bottomGas(100, 0, "Oxygen"), 40, 300)},
                               [](auto& in) { in.diverProfile.activePpo2 = 1.6; }));
    EXPECT_EQ(planErrors(plan), c.errors) << c.minutes;
    EXPECT_EQ(codes(plan.warnings), c.warnings) << c.minutes;
    const std::string expected = "CNS = " + std::to_string(plan.cnsOxygenPercent) + "%";
    for (const auto& m : plan.errors) EXPECT_EQ(m.details, expected);
    for (const auto& m : plan.warnings) EXPECT_EQ(m.details, expected);
  }
}

TEST(Oxygen, PpO2AboveTheDangerLimitInvalidatesThePlan) {
  // EAN50 as bottom gas with a 1.7 bar limit: 1.5 bar at 20 m, 1.65 bar at 23 m.
  for (const auto& [depth, valid] : std::vector<std::pair<double, bool>>{{20, true}, {23, false}}) {
    // The profile's own limit of 1.7 bar would allow both depths, so the error at 1.65 bar comes
    // from a separate limit that the setting does not lift.
    const DivePlanResult plan =
        calculateDivePlan(dive(depth, 10, {tank(bottomGas(50, 0, "EAN50"), 24, 232)},
                               [](auto& in) { in.diverProfile.activePpo2 = 1.7; }));
    EXPECT_EQ(planErrors(plan).find("PPO2_EXCEEDED") != std::string::npos, !valid) << depth;
    if (!valid) {
      EXPECT_EQ(plan.errors.back().message, "Maximum PPO2 exceeded safe limits");
      EXPECT_EQ(plan.errors.back().details, "Max PPO2 = 1.65 bar");
    }
  }
}

}  // namespace
}  // namespace vodozor
