// A new account's diver profile starts from the planner's own default settings, and every
// number in it stays within the range the planner accepts.
#include <vodozor/plan_records.hpp>

#include <cmath>

#include "plan_validation.hpp"
#include "routes/profile.hpp"
#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

// The table below pairs each reply field with the planner member it must match. The loop catches a
// missing or differing field, and the size check at the end catches an extra one, so a new profile
// field needs a row here.
TEST_F(ServiceTest, NewProfileHoldsThePlannerDefaults) {
  const auto token = newUser("pd@example.org");
  const auto profile = call("GET", "/api/auth/profile/diver", token).body;
  const PlannerSettings planner;
  const std::vector<std::pair<const char*, Json>> fields = {
      {"measurement_system", planner.useImperial ? "imperial" : "metric"},
      {"sac_rate", planner.sacRate},
      {"deco_sac_rate", planner.decoSacRate},
      {"gf_low", planner.gfLow},
      {"gf_high", planner.gfHigh},
      {"active_ppo2", planner.activePpo2},
      {"deco_ppo2", planner.decoPpo2},
      {"descent_speed", planner.descentSpeed},
      {"ascent_speed", planner.ascentSpeed},
      {"ascent_speed_between_deco_stops", planner.ascentSpeedBetweenDecoStops},
      {"last_stop_depth", planner.lastStopDepth},
      {"deco_stops_distance", planner.decoStopsDistance},
      {"gas_switch_duration", planner.gasSwitchDuration},
      {"switch_deco_gas_on_mod", planner.switchDecoGasOnMod},
      {"switch_deco_gas_at_first_stop", planner.switchDecoGasAtFirstStop},
      {"round_stops_to_minutes", planner.roundStopsToMinutes},
      {"descent_included_in_bottom_time", planner.descentIncludedInBottomTime},
  };
  for (const auto& [name, expected] : fields) {
    // This must be fatal, because reading a missing key from a const Json object is undefined
    // behaviour.
    ASSERT_TRUE(profile.contains(name)) << name;
    // Numbers are compared as doubles with gtest's small rounding allowance. Strings and booleans
    // must match exactly, so a 1 in place of true fails.
    if (expected.is_number()) {
      EXPECT_DOUBLE_EQ(profile[name].get<double>(), expected.get<double>()) << name;
    } else {
      EXPECT_EQ(profile[name], expected) << name;
    }
  }
  EXPECT_EQ(profile.size(), fields.size());
}

// Maps the planner's name for a setting to the member that holds it, so one probe can write
// whichever setting a range names. An unknown name makes at() throw, which fails the test rather
// than skipping the range.
double PlannerSettings::*settingMember(const std::string& name) {
  static const std::map<std::string, double PlannerSettings::*> members = {
      {"sacRate", &PlannerSettings::sacRate},
      {"decoSacRate", &PlannerSettings::decoSacRate},
      {"gfLow", &PlannerSettings::gfLow},
      {"gfHigh", &PlannerSettings::gfHigh},
      {"activePpo2", &PlannerSettings::activePpo2},
      {"decoPpo2", &PlannerSettings::decoPpo2},
      {"descentSpeed", &PlannerSettings::descentSpeed},
      {"ascentSpeed", &PlannerSettings::ascentSpeed},
      {"ascentSpeedBetweenDecoStops", &PlannerSettings::ascentSpeedBetweenDecoStops},
      {"lastStopDepth", &PlannerSettings::lastStopDepth},
      {"decoStopsDistance", &PlannerSettings::decoStopsDistance},
      {"gasSwitchDuration", &PlannerSettings::gasSwitchDuration},
  };
  return members.at(name);
}

// Whether the planner's own checks accept `value` for `setting`.
bool plannerAccepts(const std::string& setting, double value) {
  // The input is otherwise left at its defaults and may draw complaints of its own. For that
  // reason only errors whose "setting" parameter names the probed setting count as a refusal.
  DivePlanInput input;
  input.diverProfile.*settingMember(setting) = value;
  for (const auto& error : validatePlanInput(input, {})) {
    const auto it = error.params.find("setting");
    if (it != error.params.end() && it->second == ParamValue(setting)) return false;
  }
  return true;
}

TEST_F(ServiceTest, ProfileNumbersStayWithinThePlannersRanges) {
  const auto token = newUser("pr@example.org");
  const auto& ranges = detail::profileRanges();
  // Twelve is also the number of members settingMember knows, so a range added to the table has to
  // be added there and here.
  EXPECT_EQ(ranges.size(), 12u);
  for (const auto& r : ranges) {
    const double step = 1e-6;
    struct Probe {
      double value;
      bool inside;
    };
    // Each bound is probed on the spot and one step to either side. With an excluded minimum of 0,
    // the value 0 must be refused and 0.000001 accepted; the maximum itself is expected to be
    // accepted. 1e308 is huge but still a finite double, so it can travel as a JSON number.
    for (const auto& p : std::vector<Probe>{{r.min, r.minIncluded},
                                            {r.min + step, true},
                                            {r.min - step, false},
                                            {r.max, true},
                                            {r.max + step, false},
                                            {1e308, false}}) {
      // The table says what the planner says...
      EXPECT_EQ(plannerAccepts(r.setting, p.value), p.inside) << r.setting << " " << p.value;
      // ...and the service stores exactly what the table allows.
      auto reply = call("PUT", "/api/auth/profile/diver", token, Json{{r.field, p.value}});
      // Each request carries a single field, so the status depends on that value alone. A refusal
      // must name the field: sac_rate would give invalid_sac_rate.
      EXPECT_EQ(reply.status, p.inside ? 200 : 400) << r.field << " " << p.value << reply.raw;
      if (!p.inside) {
        EXPECT_EQ(reply.body["detail"], std::string("invalid_") + r.field);
      }
    }
  }
}

}  // namespace
}  // namespace vodozor::service::testing
