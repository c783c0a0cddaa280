/*
 * Defines how plan data is read from and written to JSON. The afterRead overloads complete a value
 * once its fields are read: they ask Present which keys the input had and derive the rest from the
 * given fields. ParamValue has its own conversion pair, since it holds one of several types.
 */
#include "vodozor/json/plan.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <variant>

#include "field_lists.hpp"

namespace vodozor {

using nlohmann::json;

// createTank replaces the whole tank, so the values read must be set aside first and the ones the
// input named copied back last. A field that is neither passed to createTank nor restored here
// loses its input value.
void afterRead(Reader&, Tank& tank, const Present& present) {
  const Tank given = std::move(tank);
  tank = createTank(given.gas, given.volume, given.startPressure, given.reservePressure,
                    present.has("name") ? std::optional<std::string>(given.name) : std::nullopt);
  if (present.has("id")) tank.id = given.id;
  if (present.has("endPressure")) tank.endPressure = given.endPressure;
  if (present.has("gasUsed")) tank.gasUsed = given.gasUsed;
  if (present.has("gasAvailable")) tank.gasAvailable = given.gasAvailable;
}

void afterRead(Reader&, PlanSegment& segment, const Present& present) {
  // Half way between the ends: 30 m to 12 m gives 21 m.
  if (!present.has("avgDepth")) segment.avgDepth = (segment.startDepth + segment.endDepth) / 2;
}

void afterRead(Reader&, EmergencyAnalysis& analysis, const Present& present) {
  // A status in the input is kept; only a missing one is derived from isAdequate.
  if (!present.has("status")) analysis.status = analysis.isAdequate ? "adequate" : "insufficient";
}

void afterRead(Reader&, BailoutResult& result, const Present& present) {
  if (!present.has("status")) result.status = result.isAdequate ? "adequate" : "insufficient";
}

void afterRead(Reader&, DivePlanResult& result, const Present& present) {
  if (!present.has("totalCnsPercent")) result.totalCnsPercent = result.cnsOxygenPercent;
  if (!present.has("totalOtu")) result.totalOtu = result.otuUnits;
}

VODOZOR_JSON_FROM_FIELDS(PlannerSettings)
VODOZOR_JSON_FROM_FIELDS(DiveLevel)
VODOZOR_JSON_FROM_FIELDS(Tank)
VODOZOR_JSON_FROM_FIELDS(TankUsage)
VODOZOR_JSON_FROM_FIELDS(PlanMessage)
VODOZOR_JSON_FROM_FIELDS(VerdictReason)
VODOZOR_JSON_FROM_FIELDS(Verdict)
VODOZOR_JSON_FROM_FIELDS(PlanSegment)
VODOZOR_JSON_FROM_FIELDS(DecoStop)
VODOZOR_JSON_FROM_FIELDS(GasSwitch)
VODOZOR_JSON_FROM_FIELDS(ProfilePoint)
VODOZOR_JSON_FROM_FIELDS(EmergencySegment)
VODOZOR_JSON_FROM_FIELDS(EmergencyTankStatus)
VODOZOR_JSON_FROM_FIELDS(EmergencyAnalysis)
VODOZOR_JSON_FROM_FIELDS(SetpointConfig)
VODOZOR_JSON_FROM_FIELDS(CcrConfig)
VODOZOR_JSON_FROM_FIELDS(CcrMetrics)
VODOZOR_JSON_FROM_FIELDS(BailoutConfig)
VODOZOR_JSON_FROM_FIELDS(BailoutStart)
VODOZOR_JSON_FROM_FIELDS(BailoutGasRequirement)
VODOZOR_JSON_FROM_FIELDS(BailoutResult)
VODOZOR_JSON_FROM_FIELDS(DivePlanInput)
VODOZOR_JSON_FROM_FIELDS(DivePlanResult)

void to_json(json& j, const ParamValue& p) {
  std::visit([&j](const auto& value) { j = value; }, p.value);
}

// Strings stay strings and integers that fit int become int. Everything else goes to finiteNumber,
// so 3000000000 and 2.5 are held as doubles, while true or null throws a JsonReadError.
void from_json(const json& j, ParamValue& p) {
  if (j.is_string()) {
    p.value = j.get<std::string>();
  } else if (j.is_number_integer() && j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
             j.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
    p.value = static_cast<int>(j.get<std::int64_t>());
  } else {
    p.value = json_read::finiteNumber(j, "value");
  }
}

void writeJson(json_write::Writer& out, const DivePlanResult& result) {
  json_write::write(out, result);
}

void writeJson(json_write::Writer& out, const BailoutResult& result) {
  json_write::write(out, result);
}

}  // namespace vodozor
