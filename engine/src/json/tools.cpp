#include "vodozor/json/tools.hpp"

#include "vodozor/json/core.hpp"
#include "vodozor/json/read.hpp"

namespace vodozor {

namespace {

// An invalid blend carries its error code; a valid one carries none.
nlohmann::json errorCode(const std::string& code) {
  return code.empty() ? nlohmann::json(nullptr) : nlohmann::json(code);
}

nlohmann::json optionalNumber(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

std::optional<double> readOptionalNumber(const json_read::Object& object, std::string_view field) {
  if (!object.has(field)) return std::nullopt;
  return object.number(field);
}

}  // namespace

void to_json(nlohmann::json& j, const DepthFigure& figure) {
  j = {{"isValid", figure.isValid},
       {"meters", figure.meters},
       {"feet", figure.feet},
       {"metersText", figure.metersText},
       {"feetText", figure.feetText}};
}

void to_json(nlohmann::json& j, const BestMixResult& result) {
  j = {{"isValid", result.isValid},         {"o2Percent", result.o2Percent},
       {"percentText", result.percentText}, {"label", result.label},
       {"eanNumber", result.eanNumber},     {"labelText", result.labelText}};
}

void to_json(nlohmann::json& j, const SacResult& result) {
  j = {{"isValid", result.isValid},
       {"litersPerMin", result.litersPerMin},
       {"litersPerMinText", result.litersPerMinText},
       {"cubicFeetPerMin", result.cubicFeetPerMin},
       {"cubicFeetPerMinText", result.cubicFeetPerMinText},
       {"band", result.band},
       {"bandText", result.bandText}};
}

void to_json(nlohmann::json& j, const RockBottomResult& result) {
  j = {{"isValid", result.isValid},
       {"gasLiters", result.gasLiters},
       {"turnPressureBar", result.turnPressureBar},
       {"turnPressurePsi", result.turnPressurePsi},
       {"ascentTime", result.ascentTime},
       {"gasLitersRounded", result.gasLitersRounded},
       {"turnPressureBarRounded", result.turnPressureBarRounded},
       {"turnPressurePsiRounded", result.turnPressurePsiRounded},
       {"ascentTimeText", result.ascentTimeText}};
}

void to_json(nlohmann::json& j, const NitroxBlendResult& result) {
  j = {{"o2ToAdd", result.o2ToAdd},   {"pressureAfterO2", result.pressureAfterO2},
       {"airToAdd", result.airToAdd}, {"finalPressure", result.finalPressure},
       {"isValid", result.isValid},   {"error", errorCode(result.error)}};
}

void to_json(nlohmann::json& j, const TrimixBlendResult& result) {
  j = {{"o2ToAdd", result.o2ToAdd},   {"pressureAfterO2", result.pressureAfterO2},
       {"heToAdd", result.heToAdd},   {"pressureAfterHe", result.pressureAfterHe},
       {"airToAdd", result.airToAdd}, {"finalPressure", result.finalPressure},
       {"isValid", result.isValid},   {"error", errorCode(result.error)}};
}

void to_json(nlohmann::json& j, const UnitConversion& conversion) {
  j = {{"isValid", conversion.isValid},
       {"value", conversion.value},
       {"text", conversion.text},
       {"error", errorCode(conversion.error)}};
}

nlohmann::json noDecoMinutesJson(const NoDecoMinutes& minutes) {
  if (!minutes) return {{"unlimited", true}, {"minutes", nullptr}};
  return {{"unlimited", false}, {"minutes", *minutes}};
}

void to_json(nlohmann::json& j, const NoDecoBasis& basis) {
  j = {{"model", basis.model},
       {"descent", basis.descent},
       {"gradientFactor", basis.gradientFactor},
       {"waterVapour", basis.waterVapour}};
  if (basis.descentSpeed) j["descentSpeed"] = *basis.descentSpeed;
}

void to_json(nlohmann::json& j, const NoDecoEstimate& estimate) {
  if (!estimate.hasResult) {
    j = nullptr;
  } else {
    j = noDecoMinutesJson(estimate.unlimited ? NoDecoMinutes{} : NoDecoMinutes{estimate.minutes});
    j["basis"] = estimate.basis;
  }
}

void from_json(const nlohmann::json& j, SuccessiveDive& dive) {
  const json_read::Object object(j);
  dive.id = object.text("id", "");
  dive.depth = readOptionalNumber(object, "depth");
  dive.duration = readOptionalNumber(object, "duration");
  dive.gas = object.record<GasMix>("gas");
}

void from_json(const nlohmann::json& j, SurfaceIntervalEntry& interval) {
  const json_read::Object object(j);
  interval.id = object.text("id", "");
  interval.minutes = readOptionalNumber(object, "minutes");
}

void to_json(nlohmann::json& j, const AnalyzedDive& dive) {
  j = {{"diveNumber", dive.diveNumber},
       {"depth", dive.depth},
       {"duration", dive.duration},
       {"gasName", dive.gasName},
       {"ndlAvailable", noDecoMinutesJson(dive.ndlAvailable)},
       {"ndlUsed", dive.ndlUsed},
       {"isNoDeco", dive.isNoDeco},
       {"tissuesAfter", dive.tissuesAfter}};
}

void to_json(nlohmann::json& j, const SuccessiveSuggestion& suggestion) {
  j = {{"type", suggestion.type},
       {"index", suggestion.index},
       {"currentValue", optionalNumber(suggestion.currentValue)},
       {"rawValue", optionalNumber(suggestion.rawValue)},
       {"suggestedValue", optionalNumber(suggestion.suggestedValue)}};
}

void to_json(nlohmann::json& j, const SuccessiveDivesAnalysis& analysis) {
  nlohmann::json intervals = nlohmann::json::array();
  for (const auto& minutes : analysis.intervals) intervals.push_back(optionalNumber(minutes));
  j = {{"mode", analysis.mode},
       {"isFeasible", analysis.isFeasible},
       {"dives", analysis.dives},
       {"intervals", intervals},
       {"errors", analysis.errors},
       {"warnings", analysis.warnings},
       {"gfHighUsed", analysis.gfHighUsed},
       {"ndlBasis", analysis.ndlBasis}};
  if (!analysis.suggestions.empty()) j["suggestions"] = analysis.suggestions;
}

}  // namespace vodozor
