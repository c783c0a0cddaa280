/*
 * Turns a LoopComposition into a json tree through json_write::tree.
 */
#include "vodozor/json/rebreather.hpp"

#include "field_lists.hpp"

namespace vodozor {

void to_json(nlohmann::json& j, const LoopComposition& loop) { j = json_write::tree(loop); }

}  // namespace vodozor
