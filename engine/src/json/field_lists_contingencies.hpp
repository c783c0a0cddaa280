// The field lists of the contingency plans, the worst-point bailout and a plan file's reading, as
// in field_lists.hpp. The deviations are read; the rest is written only.
#pragma once

#include "field_lists.hpp"
#include "vodozor/contingencies.hpp"
#include "vodozor/plan_file.hpp"

namespace vodozor {

// Every field optional with the defaults of ContingencyDeviations; extraDepth and extraTime must
// be 0 or more.
template <Of<ContingencyDeviations> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("extraDepth", r.extraDepth, unit("m"));
  visit("extraTime", r.extraTime, unit("min"));
  visit("halfTime", r.halfTime);
  visit("lostGas", r.lostGas);
}
void afterRead(Reader& reader, ContingencyDeviations& deviations, const Present& present);

template <Of<ContingencyGas> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("gasAvailable", r.gasAvailable, unit("L"));
  visit("gasName", r.gasName);
  visit("gasUsed", r.gasUsed, unit("L"));
  visit("isAdequate", r.isAdequate);
  visit("tankId", r.tankId);
  visit("tankName", r.tankName);
}

// bailoutRuntime and bailoutIsAdequate only for rebreather plans with a bailout.
template <Of<ContingencySummary> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("bailoutIsAdequate", r.bailoutIsAdequate);
  visit("bailoutRuntime", r.bailoutRuntime, unit("min"));
  visit("cnsOxygenPercent", r.cnsOxygenPercent, unit("%"));
  visit("firstStopDepth", r.firstStopDepth, unit("m"));
  visit("gas", r.gas);
  visit("isValid", r.isValid);
  visit("otuUnits", r.otuUnits);
  visit("totalDecoTime", r.totalDecoTime, unit("min"));
  visit("totalRuntime", r.totalRuntime, unit("min"));
}

// The lost tank's id and names only for lost-gas variants.
template <Of<ContingencyVariant> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("bottomTime", r.bottomTime, unit("min"));
  visit("input", r.input);
  visit("kind", r.kind);  // "plan", "deeper", "longer", "deeperLonger", "lostGas" or "halfTime"
  visit("lostGasName", r.lostGasName);
  visit("lostTankId", r.lostTankId);
  visit("lostTankName", r.lostTankName);
  visit("maxDepth", r.maxDepth, unit("m"));
  visit("result", r.result);
  visit("summary", r.summary);
}

template <Of<ContingencyResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("plan", r.plan);
  visit("variants", r.variants);
}

template <Of<BailoutPoint> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, unit("m"));
  visit("isBottomEnd", r.isBottomEnd);
  visit("isLevelEnd", r.isLevelEnd);
  visit("levelIndex", r.levelIndex);  // from 0, in level order
  visit("levelMinutes", r.levelMinutes, unit("min"));
  visit("runTime", r.runTime, unit("min"));
}

// point, bailout and totalLitersNeeded only when a bailout was available.
template <Of<WorstPointBailout> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("bailout", r.bailout, FieldRule{.conditional = true});
  visit("isAvailable", r.isAvailable);
  visit("messages", r.messages);
  visit("point", r.point, FieldRule{.conditional = true});
  visit("pointsEvaluated", r.pointsEvaluated);
  visit("totalLitersNeeded", r.totalLitersNeeded, FieldRule{.unit = "L", .conditional = true});
}
inline bool writesField(const WorstPointBailout& worst, std::string_view) {
  return worst.isAvailable;
}

// The plan input of a plan file, or for a refused file why, in English (problem) and as a code
// (problemCode).
template <Of<PlanFileRead> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("input", r.input);
  visit("isPlanFile", r.isPlanFile);
  visit("problem", r.error, FieldRule{.conditional = true});
  visit("problemCode", r.errorCode, FieldRule{.conditional = true});
}
inline bool writesField(const PlanFileRead& read, std::string_view) { return !read.input; }

}  // namespace vodozor
