#include "vodozor/json/replay.hpp"

#include "vodozor/json/core.hpp"
#include "vodozor/json/plan.hpp"

namespace vodozor {
namespace {

template <class T>
void optional(nlohmann::json& j, const char* name, const std::optional<T>& value) {
  if (value) j[name] = *value;
}

}  // namespace

void to_json(nlohmann::json& j, const LoggedGas& gas) {
  j = {{"he", gas.he}, {"id", gas.id}, {"name", gas.name}, {"o2", gas.o2}};
}

void to_json(nlohmann::json& j, const LoggedDiveSummary& summary) {
  j = {{"dateTime", summary.dateTime},      {"duration", summary.duration},
       {"errors", summary.errors},          {"index", summary.index},
       {"isValid", summary.isValid},        {"maxDepth", summary.maxDepth},
       {"sampleCount", summary.sampleCount}};
}

void to_json(nlohmann::json& j, const LoggedDiveList& list) {
  j = {{"dives", list.dives},
       {"errors", list.errors},
       {"format", list.format},
       {"isValid", list.isValid},
       {"version", list.version}};
}

void to_json(nlohmann::json& j, const ReplayPoint& point) {
  j = {{"ceiling", point.ceiling}, {"ceilingViolated", point.ceilingViolated},
       {"depth", point.depth},     {"gasId", point.gasId},
       {"gasName", point.gasName}, {"gradientFactor", point.gradientFactor},
       {"ppo2", point.ppo2},       {"time", point.time}};
}

void to_json(nlohmann::json& j, const CeilingViolation& violation) {
  j = {{"deepestCeiling", violation.deepestCeiling},
       {"endTime", violation.endTime},
       {"maxExcess", violation.maxExcess},
       {"startTime", violation.startTime}};
}

void to_json(nlohmann::json& j, const ReplayTank& tank) {
  j = {{"gasId", tank.gasId}, {"gasName", tank.gasName}, {"tankId", tank.tankId}};
  optional(j, "volume", tank.volume);
  optional(j, "startPressure", tank.startPressure);
  optional(j, "endPressure", tank.endPressure);
  optional(j, "usedPressure", tank.usedPressure);
  optional(j, "usedLitres", tank.usedLitres);
}

void to_json(nlohmann::json& j, const LoggedDiveReplay& replay) {
  j = {{"avgDepth", replay.avgDepth},
       {"ceilingViolations", replay.ceilingViolations},
       {"cnsOxygenPercent", replay.cnsOxygenPercent},
       {"dateTime", replay.dateTime},
       {"decoTime", replay.decoTime},
       {"dive", replay.dive},
       {"errors", replay.errors},
       {"firstStopDepth", replay.firstStopDepth},
       {"format", replay.format},
       {"gasSwitches", replay.gasSwitches},
       {"gases", replay.gases},
       {"isValid", replay.isValid},
       {"maxDepth", replay.maxDepth},
       {"maxGradientFactor", replay.maxGradientFactor},
       {"maxPpo2", replay.maxPpo2},
       {"otuUnits", replay.otuUnits},
       {"points", replay.points},
       {"runtime", replay.runtime},
       {"surfacingGradientFactor", replay.surfacingGradientFactor},
       {"tanks", replay.tanks}};
  optional(j, "finalTissueState", replay.finalTissueState);
}

void to_json(nlohmann::json& j, const LoggedDiveReplan& replan) {
  j = {{"depth", replan.depth},
       {"errors", replan.errors},
       {"gasId", replan.gasId},
       {"isValid", replan.isValid},
       {"minute", replan.minute}};
  optional(j, "input", replan.input);
  optional(j, "plan", replan.plan);
}

}  // namespace vodozor
