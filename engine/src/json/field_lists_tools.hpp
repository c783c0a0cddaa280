// The field lists of the calculator, no-decompression-limit and successive-dive records, as in
// field_lists.hpp. The calculators' results and the analysis are written only; a successive dive
// and a surface interval are read.
#pragma once

#include "field_lists.hpp"
#include "vodozor/calculators.hpp"
#include "vodozor/json/tools.hpp"
#include "vodozor/ndl_tool.hpp"
#include "vodozor/successive_dives.hpp"

namespace vodozor {

// Calculators.

template <Of<DepthFigure> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("feet", r.feet, unit("ft"));
  visit("feetText", r.feetText);
  visit("isValid", r.isValid);
  visit("meters", r.meters, unit("m"));
  visit("metersText", r.metersText);
}

template <Of<BestMixResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("eanNumber", r.eanNumber, unit("%"));
  visit("isValid", r.isValid);
  visit("label", r.label);  // "hypoxic", "air" or "ean"
  visit("labelText", r.labelText);
  visit("o2Percent", r.o2Percent, unit("%"));
  visit("percentText", r.percentText);
}

template <Of<SacResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("band", r.band);  // "excellent", "good", "average" or "high"
  visit("bandText", r.bandText);
  visit("cubicFeetPerMin", r.cubicFeetPerMin, unit("cuft/min"));
  visit("cubicFeetPerMinText", r.cubicFeetPerMinText);
  visit("isValid", r.isValid);
  visit("litersPerMin", r.litersPerMin, unit("L/min"));
  visit("litersPerMinText", r.litersPerMinText);
}

template <Of<RockBottomResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("ascentTime", r.ascentTime, unit("min"));
  visit("ascentTimeText", r.ascentTimeText);
  visit("gasLiters", r.gasLiters, unit("L"));
  visit("gasLitersRounded", r.gasLitersRounded, unit("L"));
  visit("isValid", r.isValid);
  visit("turnPressureBar", r.turnPressureBar, unit("bar"));
  visit("turnPressureBarRounded", r.turnPressureBarRounded, unit("bar"));
  visit("turnPressurePsi", r.turnPressurePsi, unit("psi"));
  visit("turnPressurePsiRounded", r.turnPressurePsiRounded, unit("psi"));
}

// An invalid blend carries its error code; a valid one has null.
template <Of<NitroxBlendResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("airToAdd", r.airToAdd, unit("bar"));
  visit("error", r.error, kNullWhenEmpty);
  visit("finalPressure", r.finalPressure, unit("bar"));
  visit("isValid", r.isValid);
  visit("o2ToAdd", r.o2ToAdd, unit("bar"));
  visit("pressureAfterO2", r.pressureAfterO2, unit("bar"));
}

template <Of<TrimixBlendResult> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("airToAdd", r.airToAdd, unit("bar"));
  visit("error", r.error, kNullWhenEmpty);
  visit("finalPressure", r.finalPressure, unit("bar"));
  visit("heToAdd", r.heToAdd, unit("bar"));
  visit("isValid", r.isValid);
  visit("o2ToAdd", r.o2ToAdd, unit("bar"));
  visit("pressureAfterHe", r.pressureAfterHe, unit("bar"));
  visit("pressureAfterO2", r.pressureAfterO2, unit("bar"));
}

template <Of<UnitConversion> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("error", r.error, kNullWhenEmpty);
  visit("isValid", r.isValid);
  visit("text", r.text);
  visit("value", r.value);  // in the unit converted to
}

// No-decompression limits.

template <Of<NoDecoLimit> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("minutes", r.minutes, FieldRule{.unit = "min", .empty = WhenEmpty::null});
  visit("unlimited", r.unlimited);
}

template <Of<NoDecoBasis> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("descent", r.descent);
  visit("descentSpeed", r.descentSpeed, unit("m/min"));
  visit("gradientFactor", r.gradientFactor, unit("%"));
  visit("model", r.model);
  visit("waterVapour", r.waterVapour);
}

// Written as a limit with its basis; minutes null when unlimited; the whole estimate null when
// there is no result (depth 0 or less).
template <Of<NoDecoEstimate> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("basis", r.basis);
  visit("minutes", r.minutes,
        FieldRule{.unit = "min", .empty = WhenEmpty::null, .conditional = true});
  visit("unlimited", r.unlimited);
}
inline bool writesField(const NoDecoEstimate& estimate, std::string_view) {
  return !estimate.unlimited;
}
inline bool writesAsNull(const NoDecoEstimate& estimate) { return !estimate.hasResult; }

// Successive dives. depth, duration and minutes may be null or missing (an empty field).

template <Of<SuccessiveDive> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, unit("m"));
  visit("duration", r.duration, unit("min"));
  visit("gas", r.gas, kRequired);
  visit("id", r.id);
}

template <Of<SurfaceIntervalEntry> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("id", r.id);
  visit("minutes", r.minutes, unit("min"));
}

template <Of<SafetyMargin> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("minimum", r.minimum);  // in the unit of the figure it is added to
  visit("percent", r.percent, unit("%"));
}

template <Of<SafetyMargins> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth);                      // m
  visit("surfaceInterval", r.surfaceInterval);  // min
  visit("time", r.time);                        // min
}

// ndlAvailable is written as a limit (NoDecoLimit).
template <Of<AnalyzedDive> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("depth", r.depth, unit("m"));
  visit("diveNumber", r.diveNumber);
  visit("duration", r.duration, unit("min"));
  visit("gasName", r.gasName);
  visit("isNoDeco", r.isNoDeco);
  visit("ndlAvailable", NoDecoLimit(r.ndlAvailable), kDerived);
  visit("ndlUsed", r.ndlUsed, unit("min"));
  visit("tissuesAfter", r.tissuesAfter);
}

// Empty values (the raw and suggested values of a time suggestion at an unlimited depth) as null.
template <Of<SuccessiveSuggestion> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("currentValue", r.currentValue, kNullWhenEmpty);
  visit("index", r.index);
  visit("rawValue", r.rawValue, kNullWhenEmpty);
  visit("suggestedValue", r.suggestedValue, kNullWhenEmpty);
  visit("type", r.type);  // "interval", "depth" or "time"
}

// An unused interval is null; "suggestions" is left out when there are none.
template <Of<SuccessiveDivesAnalysis> R, class V>
void jsonFields(R& r, V&& visit) {
  visit("dives", r.dives);
  visit("errors", r.errors);
  visit("gfHighUsed", r.gfHighUsed, unit("%"));
  visit("intervals", r.intervals, unit("min"));
  visit("isFeasible", r.isFeasible);
  visit("mode", r.mode);
  visit("ndlBasis", r.ndlBasis);
  visit("suggestions", r.suggestions, kLeftOutWhenEmpty);
  visit("warnings", r.warnings);
}

}  // namespace vodozor
