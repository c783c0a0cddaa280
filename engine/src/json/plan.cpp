#include "vodozor/json/plan.hpp"

#include "fields.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vodozor {

using json_read::Object;
using nlohmann::json;

namespace {

template <class T>
std::vector<T> optionalList(const Object& object, const char* field) {
  return object.has(field) ? object.list<T>(field) : std::vector<T>{};
}

std::optional<std::string> optionalText(const Object& object, const char* field) {
  if (!object.has(field)) return std::nullopt;
  return object.text(field);
}

std::optional<double> optionalNumber(const Object& object, const char* field) {
  if (!object.has(field)) return std::nullopt;
  return object.number(field);
}

template <class T>
void putOptional(json& j, const char* field, const std::optional<T>& value) {
  if (value) j[field] = *value;
}

}  // namespace

// The fields of the result records, in sorted key order (see json/fields.hpp).

template <class Visit>
void jsonFields(const TankUsage& u, Visit&& visit) {
  visit("gasAvailable", u.gasAvailable);
  visit("gasName", u.gasName);
  visit("gasUsed", u.gasUsed);
  visit("isAdequate", u.isAdequate);
  visit("percentRemaining", u.percentRemaining);
  visit("percentUsed", u.percentUsed);
  visit("remaining", u.remaining);
  visit("remainingAboveReserve", u.remainingAboveReserve);
  visit("reserveGas", u.reserveGas);
  visit("tankId", u.tankId);
  visit("tankName", u.tankName);
}

template <class Visit>
void jsonFields(const PlanMessage& m, Visit&& visit) {
  visit("code", m.code);
  visit("details", m.details);
  visit("message", m.message);
  visit("params", m.params);
  visit("type", m.type);
}

template <class Visit>
void jsonFields(const VerdictReason& r, Visit&& visit) {
  visit("code", r.code);
  visit("level", r.level);
  visit("message", r.message);
  visit("params", r.params);
}

template <class Visit>
void jsonFields(const Verdict& v, Visit&& visit) {
  visit("level", v.level);
  visit("reasons", v.reasons);
}

template <class Visit>
void jsonFields(const PlanSegment& s, Visit&& visit) {
  visit("avgDepth", s.avgDepth);
  visit("endDepth", s.endDepth);
  visit("endTime", s.endTime);
  visit("equivalentO2", s.equivalentO2);
  visit("gasConsumed", s.gasConsumed);
  visit("gasId", s.gasId);
  visit("gasName", s.gasName);
  visit("ppo2", s.ppo2);
  visit("setpoint", s.setpoint);
  visit("startDepth", s.startDepth);
  visit("startTime", s.startTime);
  visit("toGasId", s.toGasId);
  visit("toGasName", s.toGasName);
  visit("type", s.type);
}

template <class Visit>
void jsonFields(const DecoStop& s, Visit&& visit) {
  visit("depth", s.depth);
  visit("duration", s.duration);
  visit("gasId", s.gasId);
  visit("gasName", s.gasName);
  visit("runTime", s.runTime);
}

template <class Visit>
void jsonFields(const GasSwitch& s, Visit&& visit) {
  visit("depth", s.depth);
  visit("fromGasId", s.fromGasId);
  visit("fromGasName", s.fromGasName);
  visit("time", s.time);
  visit("toGasId", s.toGasId);
  visit("toGasName", s.toGasName);
}

template <class Visit>
void jsonFields(const ProfilePoint& p, Visit&& visit) {
  visit("ceilingDepth", p.ceilingDepth);
  visit("depth", p.depth);
  visit("gasId", p.gasId);
  visit("phase", p.phase);
  visit("ppo2", p.ppo2);
  visit("setpoint", p.setpoint);
  visit("time", p.time);
}

template <class Visit>
void jsonFields(const EmergencySegment& s, Visit&& visit) {
  visit("duration", s.duration);
  visit("fromDepth", s.fromDepth);
  visit("gasConsumed", s.gasConsumed);
  visit("gasId", s.gasId);
  visit("gasName", s.gasName);
  visit("toDepth", s.toDepth);
  visit("type", s.type);
}

template <class Visit>
void jsonFields(const EmergencyTankStatus& s, Visit&& visit) {
  visit("available", s.available);
  visit("emergencyUsage", s.emergencyUsage);
  visit("gasName", s.gasName);
  visit("isAdequate", s.isAdequate);
  visit("margin", s.margin);
  visit("normalUsage", s.normalUsage);
  visit("remaining", s.remaining);
  visit("status", s.status);
  visit("tankId", s.tankId);
  visit("tankName", s.tankName);
  visit("totalNeeded", s.totalNeeded);
}

template <class Visit>
void jsonFields(const EmergencyAnalysis& a, Visit&& visit) {
  visit("ascentTime", a.ascentTime);
  visit("emergencyAscentTime", a.emergencyAscentTime);
  visit("isAdequate", a.isAdequate);
  visit("isEnabled", a.isEnabled);
  visit("segments", a.segments);
  visit("status", a.status);
  visit("tankStatus", a.tankStatus);
  visit("totalGasNeeded", a.totalGasNeeded);
  visit("turnPressure", a.turnPressure);
  visit("turnPressureReachable", a.turnPressureReachable);
}

template <class Visit>
void jsonFields(const CcrMetrics& m, Visit&& visit) {
  visit("diluentName", m.diluentName);
  visit("equivalentO2AtMaxDepth", m.equivalentO2AtMaxDepth);
  visit("highSetpoint", m.highSetpoint);
  visit("lowSetpoint", m.lowSetpoint);
  visit("totalO2Consumed", m.totalO2Consumed);
}

template <class Visit>
void jsonFields(const BailoutGasRequirement& r, Visit&& visit) {
  visit("gasName", r.gasName);
  visit("isAdequate", r.isAdequate);
  visit("litersAvailable", r.litersAvailable);
  visit("litersNeeded", r.litersNeeded);
  visit("tankId", r.tankId);
  visit("tankName", r.tankName);
}

template <class Visit>
void jsonFields(const BailoutResult& r, Visit&& visit) {
  visit("gasRequirements", r.gasRequirements);
  visit("isAdequate", r.isAdequate);
  visit("ocPlanResult", r.ocPlanResult);
  visit("status", r.status);
  visit("totalBailoutDecoTime", r.totalBailoutDecoTime);
  visit("totalBailoutRuntime", r.totalBailoutRuntime);
  visit("warnings", r.warnings);
}

template <class Visit>
void jsonFields(const DivePlanResult& r, Visit&& visit) {
  visit("avgDepth", r.avgDepth);
  visit("bailoutResult", r.bailoutResult);
  visit("ccrMetrics", r.ccrMetrics);
  visit("circuitType", r.circuitType);
  visit("cnsOxygenPercent", r.cnsOxygenPercent);
  visit("decoStopTime", r.decoStopTime);
  visit("decoStops", r.decoStops);
  visit("decoSwitchTime", r.decoSwitchTime);
  visit("emergencyAnalysis", r.emergencyAnalysis);
  visit("errors", r.errors);
  visit("finalTissueState", r.finalTissueState);
  visit("gasSwitches", r.gasSwitches);
  visit("isValid", r.isValid);
  visit("maxBottomPpo2", r.maxBottomPpo2);
  visit("maxDecoPpo2", r.maxDecoPpo2);
  visit("maxDepth", r.maxDepth);
  visit("maxEnd", r.maxEnd);
  visit("maxGasDensity", r.maxGasDensity);
  visit("maxPpo2", r.maxPpo2);
  visit("otuUnits", r.otuUnits);
  visit("profilePoints", r.profilePoints);
  visit("residualCnsPercent", r.residualCnsPercent);
  visit("residualOtu", r.residualOtu);
  visit("segments", r.segments);
  visit("tankConsumption", r.tankConsumption);
  visit("tissueStateAtMaxDepth", r.tissueStateAtMaxDepth);
  visit("totalBottomTime", r.totalBottomTime);
  visit("totalCnsPercent", r.totalCnsPercent);
  visit("totalDecoTime", r.totalDecoTime);
  visit("totalGasUsed", r.totalGasUsed);
  visit("totalOtu", r.totalOtu);
  visit("totalRuntime", r.totalRuntime);
  visit("verdict", r.verdict);
  visit("warnings", r.warnings);
}

void to_json(json& j, const PlannerSettings& s) {
  j = {{"sacRate", s.sacRate},
       {"decoSacRate", s.decoSacRate},
       {"gfLow", s.gfLow},
       {"gfHigh", s.gfHigh},
       {"activePpo2", s.activePpo2},
       {"decoPpo2", s.decoPpo2},
       {"descentSpeed", s.descentSpeed},
       {"ascentSpeed", s.ascentSpeed},
       {"ascentSpeedBetweenDecoStops", s.ascentSpeedBetweenDecoStops},
       {"lastStopDepth", s.lastStopDepth},
       {"decoStopsDistance", s.decoStopsDistance},
       {"gasSwitchDuration", s.gasSwitchDuration},
       {"switchDecoGasOnMod", s.switchDecoGasOnMod},
       {"switchDecoGasAtFirstStop", s.switchDecoGasAtFirstStop},
       {"roundStopsToMinutes", s.roundStopsToMinutes},
       {"descentIncludedInBottomTime", s.descentIncludedInBottomTime},
       {"emergencyAnalysisEnabled", s.emergencyAnalysisEnabled},
       {"emergencyStressFactor", s.emergencyStressFactor},
       {"useImperial", s.useImperial}};
}

void from_json(const json& j, PlannerSettings& s) {
  const PlannerSettings d;
  const Object o(j);
  s.sacRate = o.number("sacRate", d.sacRate);
  s.decoSacRate = o.number("decoSacRate", d.decoSacRate);
  s.gfLow = o.number("gfLow", d.gfLow);
  s.gfHigh = o.number("gfHigh", d.gfHigh);
  s.activePpo2 = o.number("activePpo2", d.activePpo2);
  s.decoPpo2 = o.number("decoPpo2", d.decoPpo2);
  s.descentSpeed = o.number("descentSpeed", d.descentSpeed);
  s.ascentSpeed = o.number("ascentSpeed", d.ascentSpeed);
  s.ascentSpeedBetweenDecoStops =
      o.number("ascentSpeedBetweenDecoStops", d.ascentSpeedBetweenDecoStops);
  s.lastStopDepth = o.number("lastStopDepth", d.lastStopDepth);
  s.decoStopsDistance = o.number("decoStopsDistance", d.decoStopsDistance);
  s.gasSwitchDuration = o.number("gasSwitchDuration", d.gasSwitchDuration);
  s.switchDecoGasOnMod = o.boolean("switchDecoGasOnMod", d.switchDecoGasOnMod);
  s.switchDecoGasAtFirstStop = o.boolean("switchDecoGasAtFirstStop", d.switchDecoGasAtFirstStop);
  s.roundStopsToMinutes = o.boolean("roundStopsToMinutes", d.roundStopsToMinutes);
  s.descentIncludedInBottomTime =
      o.boolean("descentIncludedInBottomTime", d.descentIncludedInBottomTime);
  s.emergencyAnalysisEnabled = o.boolean("emergencyAnalysisEnabled", d.emergencyAnalysisEnabled);
  s.emergencyStressFactor = o.number("emergencyStressFactor", d.emergencyStressFactor);
  s.useImperial = o.boolean("useImperial", d.useImperial);
}

void to_json(json& j, const DiveLevel& l) {
  j = {{"id", l.id}, {"depth", l.depth}, {"duration", l.duration}, {"order", l.order}};
  putOptional(j, "gasId", l.gasId);
}

void from_json(const json& j, DiveLevel& l) {
  const Object o(j);
  l.id = o.text("id", "");
  l.depth = o.number("depth");
  l.duration = o.number("duration");
  l.order = o.integer("order", 0);
  l.gasId = optionalText(o, "gasId");
}

void to_json(json& j, const Tank& t) {
  j = {{"id", t.id},
       {"name", t.name},
       {"gas", t.gas},
       {"volume", t.volume},
       {"startPressure", t.startPressure},
       {"endPressure", t.endPressure},
       {"reservePressure", t.reservePressure},
       {"gasUsed", t.gasUsed},
       {"gasAvailable", t.gasAvailable}};
}

void from_json(const json& j, Tank& t) {
  const Object o(j);
  const GasMix gas = o.record<GasMix>("gas");
  const double volume = o.number("volume");
  const double startPressure = o.number("startPressure");
  const double reservePressure = o.number("reservePressure", 50);
  t = createTank(gas, volume, startPressure, reservePressure, optionalText(o, "name"));
  t.id = o.text("id", t.id);
  t.endPressure = o.number("endPressure", t.endPressure);
  t.gasUsed = o.number("gasUsed", t.gasUsed);
  t.gasAvailable = o.number("gasAvailable", t.gasAvailable);
}

void to_json(json& j, const TankUsage& u) { j = json_write::tree(u); }

void from_json(const json& j, TankUsage& u) {
  const Object o(j);
  u.tankId = o.text("tankId");
  u.tankName = o.text("tankName", "");
  u.gasName = o.text("gasName", "");
  u.gasUsed = o.integer("gasUsed", 0);
  u.gasAvailable = o.integer("gasAvailable", 0);
  u.remaining = o.number("remaining", 0.0);
  u.percentUsed = o.integer("percentUsed", 0);
  u.isAdequate = o.boolean("isAdequate", true);
  u.reserveGas = o.integer("reserveGas", 0);
  u.percentRemaining = o.integer("percentRemaining", 0);
  u.remainingAboveReserve = o.integer("remainingAboveReserve", 0);
}

void to_json(json& j, const ParamValue& p) {
  std::visit([&j](const auto& value) { j = value; }, p.value);
}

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

namespace {

// The optional "params" object of a message read from `j` (already checked to be an object).
MessageParams readParams(const json& j) {
  MessageParams params;
  const auto found = j.find("params");
  if (found == j.end() || found->is_null()) return params;
  const json& object = *found;
  if (!object.is_object()) throw json_read::JsonReadError("params", "must be a JSON object");
  for (const auto& [name, value] : object.items()) {
    params[name] = json_read::recordAt<ParamValue>(value, json_read::fieldPath("params", name));
  }
  return params;
}

}  // namespace

void to_json(json& j, const PlanMessage& m) { j = json_write::tree(m); }

void from_json(const json& j, PlanMessage& m) {
  const Object o(j);
  m.type = o.text("type");
  m.code = o.text("code");
  m.message = o.text("message");
  m.details = optionalText(o, "details");
  m.params = readParams(j);
}

void to_json(json& j, const VerdictReason& r) { j = json_write::tree(r); }

void from_json(const json& j, VerdictReason& r) {
  const Object o(j);
  r.code = o.text("code");
  r.level = o.text("level");
  r.message = o.text("message", "");
  r.params = readParams(j);
}

void to_json(json& j, const Verdict& v) { j = json_write::tree(v); }

void from_json(const json& j, Verdict& v) {
  const Object o(j);
  v.level = o.text("level", severity::kFine);
  v.reasons = optionalList<VerdictReason>(o, "reasons");
}

void to_json(json& j, const PlanSegment& s) { j = json_write::tree(s); }

void from_json(const json& j, PlanSegment& s) {
  const Object o(j);
  s.startTime = o.number("startTime");
  s.endTime = o.number("endTime");
  s.startDepth = o.number("startDepth");
  s.endDepth = o.number("endDepth");
  s.gasId = o.text("gasId");
  s.gasName = o.text("gasName", "");
  s.type = o.text("type");
  s.gasConsumed = o.number("gasConsumed", 0);
  s.avgDepth = o.number("avgDepth", (s.startDepth + s.endDepth) / 2);
  s.setpoint = optionalNumber(o, "setpoint");
  s.equivalentO2 = optionalNumber(o, "equivalentO2");
  s.toGasId = optionalText(o, "toGasId");
  s.toGasName = optionalText(o, "toGasName");
  s.ppo2 = o.number("ppo2", 0);
}

void to_json(json& j, const DecoStop& s) { j = json_write::tree(s); }

void from_json(const json& j, DecoStop& s) {
  const Object o(j);
  s.depth = o.number("depth");
  s.duration = o.number("duration");
  s.gasId = o.text("gasId");
  s.gasName = o.text("gasName", "");
  s.runTime = o.number("runTime");
}

void to_json(json& j, const GasSwitch& s) { j = json_write::tree(s); }

void from_json(const json& j, GasSwitch& s) {
  const Object o(j);
  s.depth = o.number("depth");
  s.time = o.number("time");
  s.fromGasId = o.text("fromGasId");
  s.fromGasName = o.text("fromGasName", "");
  s.toGasId = o.text("toGasId");
  s.toGasName = o.text("toGasName", "");
}

void to_json(json& j, const ProfilePoint& p) { j = json_write::tree(p); }

void from_json(const json& j, ProfilePoint& p) {
  const Object o(j);
  p.time = o.number("time");
  p.depth = o.number("depth");
  p.gasId = o.text("gasId");
  p.phase = o.text("phase");
  p.ceilingDepth = o.number("ceilingDepth", 0);
  p.setpoint = optionalNumber(o, "setpoint");
  p.ppo2 = o.number("ppo2", 0);
}

void to_json(json& j, const EmergencySegment& s) { j = json_write::tree(s); }

void from_json(const json& j, EmergencySegment& s) {
  const Object o(j);
  s.fromDepth = o.number("fromDepth");
  s.toDepth = o.number("toDepth");
  s.duration = o.number("duration");
  s.gasId = o.text("gasId");
  s.gasName = o.text("gasName", "");
  s.gasConsumed = o.integer("gasConsumed", 0);
  s.type = o.text("type");
}

void to_json(json& j, const EmergencyTankStatus& s) { j = json_write::tree(s); }

void from_json(const json& j, EmergencyTankStatus& s) {
  const Object o(j);
  s.tankId = o.text("tankId");
  s.tankName = o.text("tankName", "");
  s.gasName = o.text("gasName", "");
  s.normalUsage = o.integer("normalUsage", 0);
  s.emergencyUsage = o.integer("emergencyUsage", 0);
  s.totalNeeded = o.integer("totalNeeded", 0);
  s.available = o.integer("available", 0);
  s.remaining = o.integer("remaining", 0);
  s.isAdequate = o.boolean("isAdequate", true);
  s.margin = o.integer("margin", 0);
  s.status = o.text("status");
}

void to_json(json& j, const EmergencyAnalysis& a) { j = json_write::tree(a); }

void from_json(const json& j, EmergencyAnalysis& a) {
  const Object o(j);
  a.isEnabled = o.boolean("isEnabled");
  a.totalGasNeeded = o.integer("totalGasNeeded", 0);
  a.segments = optionalList<EmergencySegment>(o, "segments");
  a.emergencyAscentTime = o.integer("emergencyAscentTime", 0);
  a.tankStatus = optionalList<EmergencyTankStatus>(o, "tankStatus");
  a.isAdequate = o.boolean("isAdequate", true);
  a.status = o.text("status", a.isAdequate ? "adequate" : "insufficient");
  if (o.has("turnPressure")) a.turnPressure = o.integer("turnPressure");
  a.turnPressureReachable = o.boolean("turnPressureReachable", true);
  a.ascentTime = o.integer("ascentTime", 0);
}

void to_json(json& j, const SetpointConfig& c) {
  j = {{"lowSetpoint", c.lowSetpoint},
       {"highSetpoint", c.highSetpoint},
       {"switchDepth", c.switchDepth}};
}

void from_json(const json& j, SetpointConfig& c) {
  const SetpointConfig d;
  const Object o(j);
  c.lowSetpoint = o.number("lowSetpoint", d.lowSetpoint);
  c.highSetpoint = o.number("highSetpoint", d.highSetpoint);
  c.switchDepth = o.number("switchDepth", d.switchDepth);
}

void to_json(json& j, const CcrConfig& c) {
  j = {{"setpoint", c.setpoint},
       {"diluentTank", c.diluentTank},
       {"o2Tank", c.o2Tank},
       {"metabolicRate", c.metabolicRate}};
  putOptional(j, "diluent", c.diluent);
}

void from_json(const json& j, CcrConfig& c) {
  const Object o(j);
  c.setpoint = o.optionalRecord<SetpointConfig>("setpoint").value_or(SetpointConfig{});
  c.diluent = o.optionalRecord<GasMix>("diluent");
  c.diluentTank = o.record<Tank>("diluentTank");
  c.o2Tank = o.record<Tank>("o2Tank");
  c.metabolicRate = o.number("metabolicRate", kDefaultMetabolicRate);
}

void to_json(json& j, const CcrMetrics& m) { j = json_write::tree(m); }

void from_json(const json& j, CcrMetrics& m) {
  const Object o(j);
  m.equivalentO2AtMaxDepth = o.number("equivalentO2AtMaxDepth");
  m.totalO2Consumed = o.integer("totalO2Consumed", 0);
  m.diluentName = o.text("diluentName", "");
  m.lowSetpoint = o.number("lowSetpoint");
  m.highSetpoint = o.number("highSetpoint");
}

void to_json(json& j, const BailoutConfig& c) {
  j = {{"enabled", c.enabled}, {"bailoutTanks", c.bailoutTanks}, {"stressFactor", c.stressFactor}};
}

void from_json(const json& j, BailoutConfig& c) {
  const BailoutConfig d;
  const Object o(j);
  c.enabled = o.boolean("enabled", d.enabled);
  c.bailoutTanks = optionalList<Tank>(o, "bailoutTanks");
  c.stressFactor = o.number("stressFactor", d.stressFactor);
}

void to_json(json& j, const BailoutGasRequirement& r) { j = json_write::tree(r); }

void from_json(const json& j, BailoutGasRequirement& r) {
  const Object o(j);
  r.tankId = o.text("tankId");
  r.tankName = o.text("tankName", "");
  r.gasName = o.text("gasName", "");
  r.litersNeeded = o.integer("litersNeeded");
  r.litersAvailable = o.number("litersAvailable");
  r.isAdequate = o.boolean("isAdequate");
}

void to_json(json& j, const BailoutResult& r) { j = json_write::tree(r); }

void from_json(const json& j, BailoutResult& r) {
  const Object o(j);
  r.isAdequate = o.boolean("isAdequate");
  r.status = o.text("status", r.isAdequate ? "adequate" : "insufficient");
  r.ocPlanResult.reset();
  if (auto plan = o.optionalRecord<DivePlanResult>("ocPlanResult")) {
    r.ocPlanResult = std::make_shared<const DivePlanResult>(std::move(*plan));
  }
  r.gasRequirements = optionalList<BailoutGasRequirement>(o, "gasRequirements");
  r.warnings = optionalList<PlanMessage>(o, "warnings");
  r.totalBailoutRuntime = o.integer("totalBailoutRuntime", 0);
  r.totalBailoutDecoTime = o.number("totalBailoutDecoTime", 0);
}

void to_json(json& j, const DivePlanInput& in) {
  j = {{"maxDepth", in.maxDepth},
       {"bottomTime", in.bottomTime},
       {"levels", in.levels},
       {"tanks", in.tanks},
       {"diverProfile", in.diverProfile},
       {"environment", in.environment},
       {"skipDescent", in.skipDescent}};
  putOptional(j, "circuitType", in.circuitType);
  putOptional(j, "ccrConfig", in.ccrConfig);
  putOptional(j, "bailoutConfig", in.bailoutConfig);
  putOptional(j, "previousDiveTissues", in.previousDiveTissues);
  putOptional(j, "surfaceIntervalMinutes", in.surfaceIntervalMinutes);
  putOptional(j, "previousDiveCnsPercent", in.previousDiveCnsPercent);
  putOptional(j, "previousDiveOtu", in.previousDiveOtu);
}

void from_json(const json& j, DivePlanInput& in) {
  const Object o(j);
  in.maxDepth = o.number("maxDepth", 0);
  in.bottomTime = o.number("bottomTime", 0);
  in.levels = optionalList<DiveLevel>(o, "levels");
  in.tanks = optionalList<Tank>(o, "tanks");
  in.diverProfile = o.optionalRecord<PlannerSettings>("diverProfile").value_or(PlannerSettings{});
  in.environment = o.optionalRecord<Environment>("environment").value_or(Environment{});
  in.circuitType = optionalText(o, "circuitType");
  in.ccrConfig = o.optionalRecord<CcrConfig>("ccrConfig");
  in.bailoutConfig = o.optionalRecord<BailoutConfig>("bailoutConfig");
  in.previousDiveTissues = o.optionalRecord<TissueState>("previousDiveTissues");
  in.surfaceIntervalMinutes = optionalNumber(o, "surfaceIntervalMinutes");
  in.previousDiveCnsPercent = optionalNumber(o, "previousDiveCnsPercent");
  in.previousDiveOtu = optionalNumber(o, "previousDiveOtu");
  in.skipDescent = o.boolean("skipDescent", false);
}

void to_json(json& j, const DivePlanResult& r) { j = json_write::tree(r); }

void writeJson(json_write::Writer& out, const DivePlanResult& result) {
  json_write::write(out, result);
}

void writeJson(json_write::Writer& out, const BailoutResult& result) {
  json_write::write(out, result);
}

void from_json(const json& j, DivePlanResult& r) {
  const Object o(j);
  r.isValid = o.boolean("isValid");
  r.errors = optionalList<PlanMessage>(o, "errors");
  r.warnings = optionalList<PlanMessage>(o, "warnings");
  r.segments = optionalList<PlanSegment>(o, "segments");
  r.decoStops = optionalList<DecoStop>(o, "decoStops");
  r.gasSwitches = optionalList<GasSwitch>(o, "gasSwitches");
  r.profilePoints = optionalList<ProfilePoint>(o, "profilePoints");
  r.totalRuntime = o.integer("totalRuntime", 0);
  r.totalDecoTime = o.number("totalDecoTime", 0);
  r.decoStopTime = o.number("decoStopTime", 0);
  r.decoSwitchTime = o.number("decoSwitchTime", 0);
  r.totalBottomTime = o.number("totalBottomTime", 0);
  r.maxDepth = o.number("maxDepth", 0);
  r.avgDepth = o.integer("avgDepth", 0);
  r.tankConsumption = optionalList<TankUsage>(o, "tankConsumption");
  r.totalGasUsed = o.integer("totalGasUsed", 0);
  r.cnsOxygenPercent = o.integer("cnsOxygenPercent", 0);
  r.otuUnits = o.integer("otuUnits", 0);
  r.residualCnsPercent = o.integer("residualCnsPercent", 0);
  r.residualOtu = o.integer("residualOtu", 0);
  r.totalCnsPercent = o.integer("totalCnsPercent", r.cnsOxygenPercent);
  r.totalOtu = o.integer("totalOtu", r.otuUnits);
  r.maxPpo2 = o.number("maxPpo2", 0);
  r.maxBottomPpo2 = o.number("maxBottomPpo2", 0);
  r.maxDecoPpo2 = o.number("maxDecoPpo2", 0);
  r.maxEnd = o.integer("maxEnd", 0);
  r.maxGasDensity = o.number("maxGasDensity", 0);
  r.tissueStateAtMaxDepth = o.optionalRecord<TissueState>("tissueStateAtMaxDepth");
  r.finalTissueState = o.optionalRecord<TissueState>("finalTissueState");
  r.emergencyAnalysis = o.optionalRecord<EmergencyAnalysis>("emergencyAnalysis");
  r.circuitType = optionalText(o, "circuitType");
  r.ccrMetrics = o.optionalRecord<CcrMetrics>("ccrMetrics");
  r.bailoutResult = o.optionalRecord<BailoutResult>("bailoutResult");
  r.verdict = o.optionalRecord<Verdict>("verdict").value_or(Verdict{});
}

}  // namespace vodozor
