// A new account's diver profile starts from the planner's own default settings.
#include <vodozor/plan_records.hpp>

#include "test_support.hpp"

namespace vodozor::service::testing {
namespace {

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
    ASSERT_TRUE(profile.contains(name)) << name;
    if (expected.is_number()) {
      EXPECT_DOUBLE_EQ(profile[name].get<double>(), expected.get<double>()) << name;
    } else {
      EXPECT_EQ(profile[name], expected) << name;
    }
  }
  EXPECT_EQ(profile.size(), fields.size());
}

}  // namespace
}  // namespace vodozor::service::testing
