// JSON form of the dive-log records (vodozor/dive_log.hpp) and of a logged dive's replay and
// replan (vodozor/replay.hpp), camelCase field names, each record's fields listed once
// (engine/src/json/field_lists_replay.hpp); absent optional figures are left out.
// Written only: these records are results, never read back.
#pragma once

#include <nlohmann/json.hpp>

#include "vodozor/dive_log.hpp"
#include "vodozor/replay.hpp"

namespace vodozor {

void to_json(nlohmann::json& j, const LoggedGas& gas);
void to_json(nlohmann::json& j, const LoggedDiveSummary& summary);
void to_json(nlohmann::json& j, const LoggedDiveList& list);
void to_json(nlohmann::json& j, const ReplayPoint& point);
void to_json(nlohmann::json& j, const CeilingViolation& violation);
void to_json(nlohmann::json& j, const ReplayTank& tank);
void to_json(nlohmann::json& j, const LoggedDiveReplay& replay);
void to_json(nlohmann::json& j, const LoggedDiveReplan& replan);

}  // namespace vodozor
