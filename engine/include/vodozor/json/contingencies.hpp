// JSON form of the contingency plans, the worst-point bailout and a plan file's reading
// (vodozor/contingencies.hpp, vodozor/plan_file.hpp), camelCase field names, each record's fields
// listed once (engine/src/json/field_lists_contingencies.hpp). Every field is written; absent
// optional fields are left out.
// - ContingencyDeviations is read: {extraDepth, extraTime (0 or more, default 5), lostGas,
//   halfTime (default true)}.
// - WorstPointBailout: point, bailout and totalLitersNeeded only when isAvailable.
// - PlanFileRead: {isPlanFile, input}, or for a refused file {isPlanFile, problem, problemCode}
//   with the reason in English and as a code.
#pragma once

#include <nlohmann/json.hpp>

#include "vodozor/contingencies.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/plan_file.hpp"

namespace vodozor {

void to_json(nlohmann::json& j, const ContingencyDeviations& deviations);
void from_json(const nlohmann::json& j, ContingencyDeviations& deviations);
void to_json(nlohmann::json& j, const ContingencyGas& gas);
void to_json(nlohmann::json& j, const ContingencySummary& summary);
void to_json(nlohmann::json& j, const ContingencyVariant& variant);
void to_json(nlohmann::json& j, const ContingencyResult& result);
void to_json(nlohmann::json& j, const BailoutPoint& point);
void to_json(nlohmann::json& j, const WorstPointBailout& worst);
void to_json(nlohmann::json& j, const PlanFileRead& read);

}  // namespace vodozor
