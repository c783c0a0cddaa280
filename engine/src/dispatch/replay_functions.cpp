// Call-dispatch entries of dive-log replay: the dives a log file holds, the replay of one of them
// under the diver's settings, and a new ascent planned from a minute of it.
//
//   listLoggedDives      {"log": <the file's text>}
//   replayLoggedDive     {"log", "dive": 1, "settings": PlannerSettings, "environment"}
//   replanFromLoggedDive {"log", "dive": 1, "minute", "tanks": [Tank], "settings", "environment"}
// `dive` counts from 1 and defaults to 1; settings default to the planner's defaults; without
// tanks the replan builds them from the log. A log that cannot be used is not a call failure: the
// result comes back with isValid false and its errors (codes in vodozor/dive_log.hpp and
// vodozor/replay.hpp).
#include <optional>
#include <string>
#include <vector>

#include "function_table.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/json/replay.hpp"
#include "vodozor/replay.hpp"

namespace vodozor::dispatch {

namespace {

using json = nlohmann::json;

int diveNumber(const Arguments& args) {
  const json_read::Object object(args.raw());
  return object.integer("dive", 1);
}

PlannerSettings settings(const Arguments& args) {
  const json_read::Object object(args.raw());
  return object.optionalRecord<PlannerSettings>("settings").value_or(PlannerSettings{});
}

std::optional<std::vector<Tank>> tanks(const Arguments& args) {
  const json_read::Object object(args.raw());
  if (!object.has("tanks")) return std::nullopt;
  return object.list<Tank>("tanks");
}

}  // namespace

void registerReplayFunctions(FunctionTable& table) {
  table.add("listLoggedDives", {param<std::string>("log")},
            [](const Arguments& args) { return listLoggedDives(args.text("log")); });
  table.add("replayLoggedDive",
            {param<std::string>("log"), optionalParam<int>("dive", 1),
             optionalParam<PlannerSettings>("settings", "the planner's defaults"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const std::string log = args.text("log");
              const int dive = diveNumber(args);
              const PlannerSettings diverSettings = settings(args);
              const Environment environment = args.environment();
              return replayLoggedDive(log, dive, diverSettings, environment);
            });
  table.add("replanFromLoggedDive",
            {param<std::string>("log"), optionalParam<int>("dive", 1), param<double>("minute"),
             optionalParam<PlannerSettings>("settings", "the planner's defaults"),
             optionalParam<Environment>("environment", "salt water at sea level"),
             optionalParam<std::vector<Tank>>("tanks", "one per logged gas")},
            [](const Arguments& args) {
              const std::string log = args.text("log");
              const int dive = diveNumber(args);
              const double minute = args.number("minute");
              const auto given = tanks(args);
              const PlannerSettings diverSettings = settings(args);
              const Environment environment = args.environment();
              return replanFromLoggedDive(log, dive, minute, given, diverSettings, environment);
            });
}

}  // namespace vodozor::dispatch
