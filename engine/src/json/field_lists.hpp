// The one field list of every record the engine reads or writes as JSON: its JSON name, the
// member, and whether it is required on reading and in which unit it is measured. Fields are
// listed in sorted key order (the order nlohmann keeps and the direct writer must follow). A field
// that is not required takes the member's default when it is missing or null; the records whose
// reading derives defaults from other fields (gases and tanks from their factories, a few result
// figures) complete themselves in `afterRead` (json/core.cpp, json/plan.cpp). The tools', replay
// and contingency records have their lists beside this one (field_lists_*.hpp).
#pragma once

#include "fields.hpp"
#include "vodozor/ceiling.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/rebreather.hpp"

namespace vodozor {

using json_read::Present;
using json_read::Reader;

// The texts some fields take.
inline constexpr const char* kPhases = "descent|bottom|ascent|deco_stop|safety_stop|gas_switch";
inline constexpr const char* kAdequacy = "adequate|marginal|insufficient";
inline constexpr const char* kCircuits = "open|closed";

// Core records.

template <Of<Environment> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("altitude", r.altitude, unit("m"));
  visit("waterType", r.waterType);  // "salt" or "fresh"
}

// Only o2 is required: n2 is always 100 - o2 - he, and the factory fills what is not given
// (name, mod at 1.4, minDepth, a fresh id). o2 and he lie within 0..100 and together at most 100.
template <Of<GasMix> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("he", r.he, unit("%"));
  visit("id", r.id);
  visit("isBottomGas", r.isBottomGas);
  visit("isDecoGas", r.isDecoGas);
  visit("minDepth", r.minDepth, unit("m"));
  visit("mod", r.mod, unit("m"));
  visit("n2", r.n2, FieldRule{.read = false, .unit = "%"});
  visit("name", r.name);
  visit("o2", r.o2, requiredIn("%"));
}
void afterRead(Reader& reader, GasMix& gas, const Present& present);

template <Of<TissueState> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("he", r.he, requiredIn("bar"));
  visit("n2", r.n2, requiredIn("bar"));
}

template <Of<GasSafety> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("isHyperoxic", r.isHyperoxic, kRequired);
  visit("isHypoxic", r.isHypoxic, kRequired);
  visit("isSafe", r.isSafe, kRequired);
  visit("ppo2", r.ppo2, requiredIn("bar"));
  visit("warnings", r.warnings, kRequired);
}

template <Of<GasColor> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("color", r.color, kRequired);
  visit("colorClass", r.colorClass, kRequired);
}

template <Of<GasPreset> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("he", r.he, requiredIn("%"));
  visit("name", r.name, kRequired);
  visit("o2", r.o2, requiredIn("%"));
}

template <Of<LoopComposition> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("he", r.he, unit("%"));
  visit("n2", r.n2, unit("%"));
  visit("o2", r.o2, unit("%"));
}

// Plan inputs.

// The planner settings: the member's default is the default everywhere (the interface, a new
// account's profile), and each number carries the unit and the range the settings screens offer.
// The interface's list of settings is generated from here (ui/src/engine/generated/), so adding
// a setting is the member, its line here and its translations.
template <Of<PlannerSettings> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("activePpo2", r.activePpo2, offered("bar", 1, 1.6, 0.1));
  visit("ascentSpeed", r.ascentSpeed, offered("m/min", 3, 18, 1));
  visit("ascentSpeedBetweenDecoStops", r.ascentSpeedBetweenDecoStops, offered("m/min", 1, 9, 1));
  visit("decoPpo2", r.decoPpo2, offered("bar", 1.2, 1.6, 0.1));
  visit("decoSacRate", r.decoSacRate, offered("L/min", 5, 30, 1));
  visit("decoStopsDistance", r.decoStopsDistance, offered("m", 3, 6, 1));
  visit("descentIncludedInBottomTime", r.descentIncludedInBottomTime);
  visit("descentSpeed", r.descentSpeed, offered("m/min", 5, 30, 1));
  visit("emergencyAnalysisEnabled", r.emergencyAnalysisEnabled);
  visit("emergencyStressFactor", r.emergencyStressFactor);
  visit("gasSwitchDuration", r.gasSwitchDuration, offered("min", 0, 5, 1));
  visit("gfHigh", r.gfHigh, offered("%", 10, 100, 5));
  visit("gfLow", r.gfLow, offered("%", 10, 100, 5));
  visit("lastStopDepth", r.lastStopDepth, offered("m", 3, 6, 1));
  visit("roundStopsToMinutes", r.roundStopsToMinutes);
  visit("sacRate", r.sacRate, offered("L/min", 10, 40, 1));
  visit("switchDecoGasAtFirstStop", r.switchDecoGasAtFirstStop);
  visit("switchDecoGasOnMod", r.switchDecoGasOnMod);
  visit("useImperial", r.useImperial);
}

template <Of<DiveLevel> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, requiredIn("m"));
  visit("duration", r.duration, requiredIn("min"));
  visit("gasId", r.gasId);
  visit("id", r.id);
  visit("order", r.order);
}

// gas, volume and startPressure are required; the tank factory fills the rest (a fresh id, the
// name "Back Gas" / "Stage <gas>", endPressure = startPressure, gasAvailable = content).
template <Of<Tank> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("endPressure", r.endPressure, unit("bar"));
  visit("gas", r.gas, kRequired);
  visit("gasAvailable", r.gasAvailable, unit("L"));
  visit("gasUsed", r.gasUsed, unit("L"));
  visit("id", r.id);
  visit("name", r.name);
  visit("reservePressure", r.reservePressure, unit("bar"));
  visit("startPressure", r.startPressure, requiredIn("bar"));
  visit("volume", r.volume, requiredIn("L"));
}
void afterRead(Reader& reader, Tank& tank, const Present& present);

template <Of<SetpointConfig> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("highSetpoint", r.highSetpoint, unit("bar"));
  visit("lowSetpoint", r.lowSetpoint, unit("bar"));
  visit("switchDepth", r.switchDepth, unit("m"));
}

template <Of<CcrConfig> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("diluent", r.diluent);
  visit("diluentTank", r.diluentTank, kRequired);
  visit("metabolicRate", r.metabolicRate, unit("L/min"));
  visit("o2Tank", r.o2Tank, kRequired);
  visit("setpoint", r.setpoint);
}

template <Of<BailoutConfig> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("bailoutTanks", r.bailoutTanks);
  visit("enabled", r.enabled);
  visit("stressFactor", r.stressFactor);
}

template <Of<DivePlanInput> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("bailoutConfig", r.bailoutConfig);
  visit("bottomTime", r.bottomTime, unit("min"));
  visit("ccrConfig", r.ccrConfig);
  visit("circuitType", r.circuitType, oneOf(kCircuits));
  visit("diverProfile", r.diverProfile);
  visit("environment", r.environment);
  visit("levels", r.levels);
  visit("maxDepth", r.maxDepth, unit("m"));
  visit("previousDiveCnsPercent", r.previousDiveCnsPercent, unit("%"));
  visit("previousDiveOtu", r.previousDiveOtu);
  visit("previousDiveTissues", r.previousDiveTissues);
  visit("skipDescent", r.skipDescent);
  visit("surfaceIntervalMinutes", r.surfaceIntervalMinutes, unit("min"));
  visit("tanks", r.tanks);
}

// Plan results. Fields added since results were first stored are optional, so older stored
// results keep loading.

template <Of<TankUsage> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("gasAvailable", r.gasAvailable, unit("L"));
  visit("gasName", r.gasName);
  visit("gasUsed", r.gasUsed, unit("L"));
  visit("isAdequate", r.isAdequate);
  visit("percentRemaining", r.percentRemaining, unit("%"));
  visit("percentUsed", r.percentUsed, unit("%"));
  visit("remaining", r.remaining, unit("L"));
  visit("remainingAboveReserve", r.remainingAboveReserve, unit("L"));
  visit("reserveGas", r.reserveGas, unit("L"));
  visit("tankId", r.tankId, kRequired);
  visit("tankName", r.tankName);
}

template <Of<PlanMessage> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("code", r.code, kRequired);
  visit("details", r.details);
  visit("message", r.message, kRequired);
  visit("params", r.params);
  visit("type", r.type, oneOf("error|warning", true));
}

template <Of<VerdictReason> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("code", r.code, kRequired);
  visit("level", r.level, oneOf("caution|danger", true));
  visit("message", r.message);
  visit("params", r.params);
}

template <Of<Verdict> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("level", r.level, oneOf("fine|caution|danger"));
  visit("reasons", r.reasons);
}

// avgDepth, when missing, is the middle of the segment's depths.
template <Of<PlanSegment> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("avgDepth", r.avgDepth, unit("m"));
  visit("endDepth", r.endDepth, requiredIn("m"));
  visit("endTime", r.endTime, requiredIn("min"));
  visit("equivalentO2", r.equivalentO2, unit("%"));
  visit("gasConsumed", r.gasConsumed, unit("L"));
  visit("gasId", r.gasId, kRequired);
  visit("gasName", r.gasName);
  visit("ppo2", r.ppo2, unit("bar"));
  visit("setpoint", r.setpoint, unit("bar"));
  visit("startDepth", r.startDepth, requiredIn("m"));
  visit("startTime", r.startTime, requiredIn("min"));
  visit("toGasId", r.toGasId);
  visit("toGasName", r.toGasName);
  visit("type", r.type, oneOf(kPhases, true));
}
void afterRead(Reader& reader, PlanSegment& segment, const Present& present);

template <Of<DecoStop> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, requiredIn("m"));
  visit("duration", r.duration, requiredIn("min"));
  visit("gasId", r.gasId, kRequired);
  visit("gasName", r.gasName);
  visit("runTime", r.runTime, requiredIn("min"));
}

template <Of<GasSwitch> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, requiredIn("m"));
  visit("fromGasId", r.fromGasId, kRequired);
  visit("fromGasName", r.fromGasName);
  visit("time", r.time, requiredIn("min"));
  visit("toGasId", r.toGasId, kRequired);
  visit("toGasName", r.toGasName);
}

template <Of<ProfilePoint> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("ceilingDepth", r.ceilingDepth, unit("m"));
  visit("depth", r.depth, requiredIn("m"));
  visit("gasId", r.gasId, kRequired);
  visit("phase", r.phase, oneOf(kPhases, true));
  visit("ppo2", r.ppo2, unit("bar"));
  visit("setpoint", r.setpoint, unit("bar"));
  visit("time", r.time, requiredIn("min"));
}

template <Of<EmergencySegment> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("duration", r.duration, requiredIn("min"));
  visit("fromDepth", r.fromDepth, requiredIn("m"));
  visit("gasConsumed", r.gasConsumed, unit("L"));
  visit("gasId", r.gasId, kRequired);
  visit("gasName", r.gasName);
  visit("toDepth", r.toDepth, requiredIn("m"));
  visit("type", r.type, kRequired);
}

template <Of<EmergencyTankStatus> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("available", r.available, unit("L"));
  visit("emergencyUsage", r.emergencyUsage, unit("L"));
  visit("gasName", r.gasName);
  visit("isAdequate", r.isAdequate);
  visit("margin", r.margin, unit("%"));
  visit("normalUsage", r.normalUsage, unit("L"));
  visit("remaining", r.remaining, unit("L"));
  visit("status", r.status, oneOf(kAdequacy, true));
  visit("tankId", r.tankId, kRequired);
  visit("tankName", r.tankName);
  visit("totalNeeded", r.totalNeeded, unit("L"));
}

// status, when missing, follows isAdequate.
template <Of<EmergencyAnalysis> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("ascentTime", r.ascentTime, unit("min"));
  visit("emergencyAscentTime", r.emergencyAscentTime, unit("min"));
  visit("isAdequate", r.isAdequate);
  visit("isEnabled", r.isEnabled, kRequired);
  visit("segments", r.segments);
  visit("status", r.status, oneOf(kAdequacy));
  visit("tankStatus", r.tankStatus);
  visit("totalGasNeeded", r.totalGasNeeded, unit("L"));
  visit("turnPressure", r.turnPressure, unit("bar"));
  visit("turnPressureReachable", r.turnPressureReachable);
}
void afterRead(Reader& reader, EmergencyAnalysis& analysis, const Present& present);

template <Of<CcrMetrics> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("diluentName", r.diluentName);
  visit("equivalentO2AtMaxDepth", r.equivalentO2AtMaxDepth, requiredIn("%"));
  visit("highSetpoint", r.highSetpoint, requiredIn("bar"));
  visit("lowSetpoint", r.lowSetpoint, requiredIn("bar"));
  visit("totalO2Consumed", r.totalO2Consumed, unit("L"));
}

template <Of<BailoutStart> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, requiredIn("m"));
  visit("tissues", r.tissues, kRequired);
}

template <Of<BailoutGasRequirement> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("gasName", r.gasName);
  visit("isAdequate", r.isAdequate, kRequired);
  visit("litersAvailable", r.litersAvailable, requiredIn("L"));
  visit("litersNeeded", r.litersNeeded, requiredIn("L"));
  visit("tankId", r.tankId, kRequired);
  visit("tankName", r.tankName);
}

// status, when missing, follows isAdequate.
template <Of<BailoutResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("gasRequirements", r.gasRequirements);
  visit("isAdequate", r.isAdequate, kRequired);
  visit("ocPlanResult", r.ocPlanResult);
  visit("status", r.status, oneOf(kAdequacy));
  visit("totalBailoutDecoTime", r.totalBailoutDecoTime, unit("min"));
  visit("totalBailoutRuntime", r.totalBailoutRuntime, unit("min"));
  visit("warnings", r.warnings);
}
void afterRead(Reader& reader, BailoutResult& result, const Present& present);

// totalCnsPercent and totalOtu, when missing, are this dive's own figures.
template <Of<DivePlanResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("avgDepth", r.avgDepth, unit("m"));
  visit("bailoutResult", r.bailoutResult);
  visit("ccrMetrics", r.ccrMetrics);
  visit("circuitType", r.circuitType, oneOf(kCircuits));
  visit("cnsOxygenPercent", r.cnsOxygenPercent, unit("%"));
  visit("decoStopTime", r.decoStopTime, unit("min"));
  visit("decoStops", r.decoStops);
  visit("decoSwitchTime", r.decoSwitchTime, unit("min"));
  visit("emergencyAnalysis", r.emergencyAnalysis);
  visit("errors", r.errors);
  visit("finalTissueState", r.finalTissueState);
  visit("gasSwitches", r.gasSwitches);
  visit("isValid", r.isValid, kRequired);
  visit("maxBottomPpo2", r.maxBottomPpo2, unit("bar"));
  visit("maxDecoPpo2", r.maxDecoPpo2, unit("bar"));
  visit("maxDepth", r.maxDepth, unit("m"));
  visit("maxEnd", r.maxEnd, unit("m"));
  visit("maxGasDensity", r.maxGasDensity, unit("g/L"));
  visit("maxPpo2", r.maxPpo2, unit("bar"));
  visit("otuUnits", r.otuUnits);
  visit("profilePoints", r.profilePoints);
  visit("residualCnsPercent", r.residualCnsPercent, unit("%"));
  visit("residualOtu", r.residualOtu);
  visit("segments", r.segments);
  visit("tankConsumption", r.tankConsumption);
  visit("tissueStateAtMaxDepth", r.tissueStateAtMaxDepth);
  visit("totalBottomTime", r.totalBottomTime, unit("min"));
  visit("totalCnsPercent", r.totalCnsPercent, unit("%"));
  visit("totalDecoTime", r.totalDecoTime, unit("min"));
  visit("totalGasUsed", r.totalGasUsed, unit("L"));
  visit("totalOtu", r.totalOtu);
  visit("totalRuntime", r.totalRuntime, unit("min"));
  visit("verdict", r.verdict);
  visit("warnings", r.warnings);
}
void afterRead(Reader& reader, DivePlanResult& result, const Present& present);

// The nlohmann form of a listed record, for records that also travel inside documents.
#define VODOZOR_JSON_FROM_FIELDS(Type)                                                \
  void to_json(nlohmann::json& j, const Type& value) { j = json_write::tree(value); } \
  void from_json(const nlohmann::json& j, Type& value) {                              \
    value = Type{};                                                                   \
    json_read::readTree(j, value);                                                    \
  }

// The nlohmann form of a listed record that is written only (a result).
#define VODOZOR_JSON_WRITTEN_FROM_FIELDS(Type) \
  void to_json(nlohmann::json& j, const Type& value) { j = json_write::tree(value); }

}  // namespace vodozor
