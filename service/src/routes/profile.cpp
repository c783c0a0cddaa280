// The diver profile: the planner settings stored with an account.
#include "profile.hpp"
#include "sessions.hpp"

#include <vodozor/plan_records.hpp>

#include <cmath>
#include <vector>

namespace vodozor::service::detail {

namespace {

enum class Kind { Number, Boolean, System };
struct ProfileField {
  const char* name;
  Kind kind;
  Json fallback;
};
// A default figure as the profile has always sent it: whole numbers without a fraction ("20").
Json figure(double value) {
  if (value == std::trunc(value) && std::abs(value) < 1e15) return static_cast<std::int64_t>(value);
  return value;
}

// The diver profile a new account starts with: the planner's own default settings, read from
// the engine so that the numbers are written once.
const std::vector<ProfileField>& profileFields() {
  static const PlannerSettings planner;
  static const std::vector<ProfileField> fields = {
      {"measurement_system", Kind::System, planner.useImperial ? "imperial" : "metric"},
      {"sac_rate", Kind::Number, figure(planner.sacRate)},
      {"deco_sac_rate", Kind::Number, figure(planner.decoSacRate)},
      {"gf_low", Kind::Number, figure(planner.gfLow)},
      {"gf_high", Kind::Number, figure(planner.gfHigh)},
      {"active_ppo2", Kind::Number, figure(planner.activePpo2)},
      {"deco_ppo2", Kind::Number, figure(planner.decoPpo2)},
      {"descent_speed", Kind::Number, figure(planner.descentSpeed)},
      {"ascent_speed", Kind::Number, figure(planner.ascentSpeed)},
      {"ascent_speed_between_deco_stops", Kind::Number,
       figure(planner.ascentSpeedBetweenDecoStops)},
      {"last_stop_depth", Kind::Number, figure(planner.lastStopDepth)},
      {"deco_stops_distance", Kind::Number, figure(planner.decoStopsDistance)},
      {"gas_switch_duration", Kind::Number, figure(planner.gasSwitchDuration)},
      {"switch_deco_gas_on_mod", Kind::Boolean, planner.switchDecoGasOnMod},
      {"switch_deco_gas_at_first_stop", Kind::Boolean, planner.switchDecoGasAtFirstStop},
      {"round_stops_to_minutes", Kind::Boolean, planner.roundStopsToMinutes},
      {"descent_included_in_bottom_time", Kind::Boolean, planner.descentIncludedInBottomTime},
  };
  return fields;
}

bool inRange(const ProfileRange& range, double value) {
  return std::isfinite(value) && (range.minIncluded ? value >= range.min : value > range.min) &&
         value <= range.max;
}

}  // namespace

const std::vector<ProfileRange>& profileRanges() {
  // The planner refuses a plan whose settings leave these ranges (a test compares them with its
  // checks): figures above 0 and at most 1000, the last stop above 0 and at most the deepest
  // plan (350 m), stops at least 1 m apart, a gas switch of 0 to 999 minutes.
  static const std::vector<ProfileRange> ranges = {
      {"sac_rate", "sacRate", 0, false, 1000},
      {"deco_sac_rate", "decoSacRate", 0, false, 1000},
      {"gf_low", "gfLow", 0, false, 1000},
      {"gf_high", "gfHigh", 0, false, 1000},
      {"active_ppo2", "activePpo2", 0, false, 1000},
      {"deco_ppo2", "decoPpo2", 0, false, 1000},
      {"descent_speed", "descentSpeed", 0, false, 1000},
      {"ascent_speed", "ascentSpeed", 0, false, 1000},
      {"ascent_speed_between_deco_stops", "ascentSpeedBetweenDecoStops", 0, false, 1000},
      {"last_stop_depth", "lastStopDepth", 0, false, 350},
      {"deco_stops_distance", "decoStopsDistance", 1, true, 350},
      {"gas_switch_duration", "gasSwitchDuration", 0, true, 999},
  };
  return ranges;
}

Json defaultProfile() {
  Json profile = Json::object();
  for (const auto& f : profileFields()) profile[f.name] = f.fallback;
  return profile;
}

Json profileOf(Context& c, std::int64_t userId) {
  auto st = c.db->prepare("SELECT data FROM diver_profiles WHERE user_id = ?");
  st.bind(1, userId);
  Json profile = defaultProfile();
  if (st.step()) {
    const Json stored = Json::parse(st.text(0));
    profile.update(stored);
  }
  return profile;
}

void updateDiverProfile(Context& c, const Request& req, Response& res) {
  const Json body = jsonObject(req);
  auto lock = c.db->lock();
  const auto auth = authenticate(c, req);
  // Read, changed and written back while the account is held: parallel changes of different
  // fields all stay.
  Transaction tx(*c.db);
  c.db->lockAccount(auth.userId);
  Json profile = profileOf(c, auth.userId);
  for (const auto& field : profileFields()) {
    auto it = body.find(field.name);
    if (it == body.end()) continue;
    const auto range = std::find_if(
        profileRanges().begin(), profileRanges().end(),
        [&](const ProfileRange& r) { return std::string_view(r.field) == field.name; });
    const bool ok =
        (field.kind == Kind::Number && it->is_number() && range != profileRanges().end() &&
         inRange(*range, it->get<double>())) ||
        (field.kind == Kind::Boolean && it->is_boolean()) ||
        (field.kind == Kind::System && it->is_string() && (*it == "metric" || *it == "imperial"));
    if (!ok) throw ApiError{400, std::string("invalid_") + field.name};
    profile[field.name] = *it;
  }
  c.db->prepare(
          "INSERT INTO diver_profiles (user_id, data) VALUES (?, ?) ON CONFLICT(user_id) DO "
          "UPDATE SET data = excluded.data")
      .bindAll({auth.userId, dump(profile)})
      .run();
  tx.commit();
  reply(res, 200, profile);
}

void profileRoutes(Context& c, Router& http) {
  http.Get("/api/auth/profile/diver", c.wrap([&c](const Request& req, Response& res) {
    auto lease = c.db->read();
    reply(res, 200, profileOf(c, authenticate(c, req).userId));
  }));
  http.Put("/api/auth/profile/diver", c.wrap(updateDiverProfile));
}

}  // namespace vodozor::service::detail
