// JSON form of the rebreather loop figures not covered by the plan records (json/plan.hpp).
#pragma once

#include <nlohmann/json.hpp>

#include "vodozor/rebreather.hpp"

namespace vodozor {

// {"o2": ..., "he": ..., "n2": ...} in percent.
void to_json(nlohmann::json& j, const LoopComposition& loop);

}  // namespace vodozor
