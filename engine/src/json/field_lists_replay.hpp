// The field lists of the dive-log records and of a logged dive's replay and replan, as in
// field_lists.hpp. Written only: these records are results, never read back. Absent optional
// figures are left out.
#pragma once

#include "field_lists.hpp"
#include "vodozor/dive_log.hpp"
#include "vodozor/replay.hpp"

namespace vodozor {

// write emits the entries in the order visited, while a nlohmann object sorts its keys, so the two
// forms agree in order only as long as this list stays in sorted key order.
template <Of<LoggedGas> R, class V>
void jsonFields(R& r, V&& visit) {
  // The unit is only a label: writeField never looks at it and nothing is converted. A member
  // holding 35 is written as 35, so it must already be in percent.
  visit("he", r.he, unit("%"));
  visit("id", r.id);  // the log's own reference
  visit("name", r.name);
  visit("o2", r.o2, unit("%"));
}

template <Of<LoggedDiveSummary> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("dateTime", r.dateTime);
  visit("duration", r.duration, unit("min"));
  // No rule is given, so an empty list is still written, as [], and a reader of the JSON finds the
  // key even when there are no errors.
  visit("errors", r.errors);
  visit("index", r.index);  // 1 for the first dive of the file
  visit("isValid", r.isValid);
  visit("maxDepth", r.maxDepth, unit("m"));
  visit("sampleCount", r.sampleCount);
}

template <Of<LoggedDiveList> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("dives", r.dives);
  visit("errors", r.errors);
  // Under the default rule an empty text is written as "", so the key stays in place for an
  // unknown format.
  visit("format", r.format);  // "uddf", "subsurface" or "" when unknown
  visit("isValid", r.isValid);
  visit("version", r.version);
}

template <Of<ReplayPoint> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("ceiling", r.ceiling, unit("m"));
  visit("ceilingViolated", r.ceilingViolated);
  visit("depth", r.depth, unit("m"));
  visit("gasId", r.gasId);
  visit("gasName", r.gasName);
  visit("gradientFactor", r.gradientFactor, unit("%"));
  visit("ppo2", r.ppo2, unit("bar"));
  visit("time", r.time, unit("min"));
}

template <Of<CeilingViolation> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("deepestCeiling", r.deepestCeiling, unit("m"));
  // Key order, not time order, puts the end ahead of the start.
  visit("endTime", r.endTime, unit("min"));
  visit("maxExcess", r.maxExcess, unit("m"));
  visit("startTime", r.startTime, unit("min"));
}

template <Of<ReplayTank> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("endPressure", r.endPressure, unit("bar"));
  visit("gasId", r.gasId);
  visit("gasName", r.gasName);
  visit("startPressure", r.startPressure, unit("bar"));
  visit("tankId", r.tankId);
  visit("usedLitres", r.usedLitres, unit("L"));
  visit("usedPressure", r.usedPressure, unit("bar"));
  visit("volume", r.volume, unit("L"));
}

template <Of<LoggedDiveReplay> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("avgDepth", r.avgDepth, unit("m"));
  visit("ceilingViolations", r.ceilingViolations);
  visit("cnsOxygenPercent", r.cnsOxygenPercent, unit("%"));
  visit("dateTime", r.dateTime);
  visit("decoTime", r.decoTime, unit("min"));
  visit("dive", r.dive);  // 1 for the file's first dive
  visit("errors", r.errors);
  // How a missing value shows depends on the member's type: an absent std::optional drops the key,
  // while an empty shared pointer to a const record is written as null. Changing the type in the
  // record therefore changes the JSON.
  visit("finalTissueState", r.finalTissueState);
  visit("firstStopDepth", r.firstStopDepth, unit("m"));
  visit("format", r.format);
  // Sorting is by byte, and a capital S comes before a small e, so gasSwitches belongs ahead of
  // gases.
  visit("gasSwitches", r.gasSwitches);
  visit("gases", r.gases);
  visit("isValid", r.isValid);
  visit("maxDepth", r.maxDepth, unit("m"));
  visit("maxGradientFactor", r.maxGradientFactor, unit("%"));
  visit("maxPpo2", r.maxPpo2, unit("bar"));
  visit("otuUnits", r.otuUnits);
  visit("points", r.points);
  visit("runtime", r.runtime, unit("min"));
  visit("surfacingGradientFactor", r.surfacingGradientFactor, unit("%"));
  visit("tanks", r.tanks);
}

template <Of<LoggedDiveReplan> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, unit("m"));
  visit("errors", r.errors);
  visit("gasId", r.gasId);
  visit("input", r.input);
  visit("isValid", r.isValid);
  visit("minute", r.minute, unit("min"));
  // A nested record is written through its own field list, so a change to that list shows up here
  // too.
  visit("plan", r.plan);
}

}  // namespace vodozor
