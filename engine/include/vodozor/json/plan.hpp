// JSON form of every planner record (settings, levels, tanks, plan input and result, schedule
// pieces, messages, tank usage, emergency analysis, rebreather records), camelCase field names.
//
// Writing emits every field; optional fields that are absent are left out (an open-circuit result
// has no circuitType, ccrMetrics or bailoutResult; a message without details has no details).
// Reading, as in json/core.hpp, fails with json_read::JsonReadError naming the field:
// - PlannerSettings: every field optional, missing ones take the defaults.
// - DivePlanInput: every field optional (a missing maxDepth or bottomTime is 0, which the planner
//   reports as a plan error); levels and tanks default to empty lists.
// - Tank: `gas`, `volume` and `startPressure` required; a missing id becomes a fresh UUID, a
//   missing name follows the tank factory ("Back Gas" / "Stage <gas>"), endPressure defaults to
//   startPressure, reservePressure to 50, gasUsed to 0, gasAvailable to volume x startPressure.
// - DiveLevel: `depth` and `duration` required; id "" and order 0 by default; gasId optional.
// - Result records: the fields as written; new result fields read with their defaults when
//   missing (results stored before they existed keep loading).
// - Message parameters: an object whose values are numbers or texts.
#pragma once

#include <nlohmann/json.hpp>

#include "vodozor/dive_planner.hpp"
#include "vodozor/json/core.hpp"
#include "vodozor/json/writer.hpp"

namespace vodozor {

#define VODOZOR_JSON_RECORD(Type)                     \
  void to_json(nlohmann::json& j, const Type& value); \
  void from_json(const nlohmann::json& j, Type& value);

VODOZOR_JSON_RECORD(PlannerSettings)
VODOZOR_JSON_RECORD(DiveLevel)
VODOZOR_JSON_RECORD(Tank)
VODOZOR_JSON_RECORD(TankUsage)
VODOZOR_JSON_RECORD(PlanMessage)
VODOZOR_JSON_RECORD(PlanSegment)
VODOZOR_JSON_RECORD(DecoStop)
VODOZOR_JSON_RECORD(GasSwitch)
VODOZOR_JSON_RECORD(ProfilePoint)
VODOZOR_JSON_RECORD(EmergencySegment)
VODOZOR_JSON_RECORD(EmergencyTankStatus)
VODOZOR_JSON_RECORD(EmergencyAnalysis)
VODOZOR_JSON_RECORD(SetpointConfig)
VODOZOR_JSON_RECORD(CcrConfig)
VODOZOR_JSON_RECORD(CcrMetrics)
VODOZOR_JSON_RECORD(BailoutConfig)
VODOZOR_JSON_RECORD(BailoutStart)
VODOZOR_JSON_RECORD(BailoutGasRequirement)
VODOZOR_JSON_RECORD(BailoutResult)
VODOZOR_JSON_RECORD(DivePlanInput)
VODOZOR_JSON_RECORD(DivePlanResult)
VODOZOR_JSON_RECORD(ParamValue)
VODOZOR_JSON_RECORD(VerdictReason)
VODOZOR_JSON_RECORD(Verdict)

#undef VODOZOR_JSON_RECORD

// The compact JSON text of a result, byte for byte nlohmann::json(result).dump(), written directly
// (no document is built).
void writeJson(json_write::Writer& out, const DivePlanResult& result);
void writeJson(json_write::Writer& out, const BailoutResult& result);

}  // namespace vodozor
