/*
 * Gives the calculator results their JSON output from the included field lists. SuccessiveDive and
 * SurfaceIntervalEntry use the same macro as the plan types, the others the one for writing.
 */
#include "vodozor/json/tools.hpp"

#include "field_lists_tools.hpp"

namespace vodozor {

VODOZOR_JSON_WRITTEN_FROM_FIELDS(DepthFigure)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(BestMixResult)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(SacResult)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(RockBottomResult)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(NitroxBlendResult)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(TrimixBlendResult)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(UnitConversion)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(NoDecoLimit)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(NoDecoBasis)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(NoDecoEstimate)
VODOZOR_JSON_FROM_FIELDS(SuccessiveDive)
VODOZOR_JSON_FROM_FIELDS(SurfaceIntervalEntry)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(SafetyMargins)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(AnalyzedDive)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(SuccessiveSuggestion)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(SuccessiveDivesAnalysis)

nlohmann::json noDecoMinutesJson(const NoDecoMinutes& minutes) {
  // Wrapping the minutes in NoDecoLimit gives them the same JSON layout as that type.
  return json_write::tree(NoDecoLimit(minutes));
}

}  // namespace vodozor
