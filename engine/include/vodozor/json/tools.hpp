// JSON form of the calculator, no-decompression-limit and successive-dive records (camelCase);
// each record's fields are listed once (engine/src/json/field_lists_tools.hpp). The calculators'
// results and the analysis are written only; the tools' inputs arrive as call arguments.
#pragma once

#include <nlohmann/json.hpp>

#include "vodozor/calculators.hpp"
#include "vodozor/ndl_tool.hpp"
#include "vodozor/successive_dives.hpp"

namespace vodozor {

// An invalid blend or conversion has its error code in "error", a valid one null.
void to_json(nlohmann::json& j, const DepthFigure& figure);
void to_json(nlohmann::json& j, const BestMixResult& result);
void to_json(nlohmann::json& j, const SacResult& result);
void to_json(nlohmann::json& j, const RockBottomResult& result);
void to_json(nlohmann::json& j, const NitroxBlendResult& result);
void to_json(nlohmann::json& j, const TrimixBlendResult& result);
void to_json(nlohmann::json& j, const UnitConversion& conversion);

// A no-decompression limit as it is written everywhere in the engine:
// {"minutes": 24, "unlimited": false} or {"minutes": null, "unlimited": true}.
struct NoDecoLimit {
  NoDecoLimit() = default;
  explicit NoDecoLimit(const NoDecoMinutes& limit) : minutes(limit), unlimited(!limit) {}
  NoDecoMinutes minutes;
  bool unlimited = true;
};
void to_json(nlohmann::json& j, const NoDecoLimit& limit);
nlohmann::json noDecoMinutesJson(const NoDecoMinutes& minutes);

void to_json(nlohmann::json& j, const NoDecoBasis& basis);
// The estimate as a limit with its basis, or null when there is no result (depth 0 or less).
void to_json(nlohmann::json& j, const NoDecoEstimate& estimate);

// Successive dives. Read: a dive is {id, depth, duration, gas} and an interval {id, minutes}, where
// depth, duration and minutes may be null or missing (an empty field); gas is required and read
// as in json/core.hpp. Written: the analysis with every field; ndlAvailable as a limit above;
// empty values (an unused interval, an empty current value, the raw and suggested values of a
// time suggestion at an unlimited depth) as null; "suggestions" left out when there are none.
void to_json(nlohmann::json& j, const SuccessiveDive& dive);
void from_json(const nlohmann::json& j, SuccessiveDive& dive);
void to_json(nlohmann::json& j, const SurfaceIntervalEntry& interval);
void from_json(const nlohmann::json& j, SurfaceIntervalEntry& interval);
void to_json(nlohmann::json& j, const SafetyMargins& margins);
void to_json(nlohmann::json& j, const AnalyzedDive& dive);
void to_json(nlohmann::json& j, const SuccessiveSuggestion& suggestion);
void to_json(nlohmann::json& j, const SuccessiveDivesAnalysis& analysis);

}  // namespace vodozor
