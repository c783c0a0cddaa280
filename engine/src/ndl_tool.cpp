/*
 * Estimates how long a diver can stay at a depth without decompression stops, using a formula
 * instead of a simulated dive. Each compartment loads exponentially from its surface pressure
 * towards the inspired one, and the time to reach its gradient-factor limit is solved directly.
 * The shortest time over the table decides the result.
 */
#include "vodozor/ndl_tool.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "vodozor/numeric.hpp"

namespace vodozor {

namespace {

struct EstimateCompartment {
  double halfTime, a, b;
};

constexpr std::array<EstimateCompartment, 16> kEstimateTable = {{
    {4, 1.2599, 0.505},
    {8, 1.0, 0.6514},
    {12.5, 0.8618, 0.7222},
    {18.5, 0.7562, 0.7725},
    {27, 0.6667, 0.8125},
    {38.3, 0.5933, 0.8434},
    {54.3, 0.5282, 0.8693},
    {77, 0.4701, 0.891},
    {109, 0.4187, 0.9092},
    {146, 0.3798, 0.9222},
    {187, 0.3497, 0.9319},
    {239, 0.3223, 0.9403},
    {305, 0.2971, 0.9477},
    {390, 0.2737, 0.9544},
    {498, 0.2523, 0.9602},
    {635, 0.2327, 0.9653},
}};

}  // namespace

NoDecoEstimate estimateNoDecoLimit(double depth, double gfHigh, double o2,
                                   const Environment& environment) {
  NoDecoEstimate estimate;
  if (!std::isfinite(depth) || !std::isfinite(gfHigh) || !std::isfinite(o2) || depth <= 0) {
    return estimate;
  }
  estimate.hasResult = true;
  estimate.basis = {"closedForm", "notCounted", gfHigh, false, std::nullopt};
  const double surface = surfacePressure(environment);
  const double perMeter = waterPressureFactor(environment);
  const double inert = (100 - o2) / 100;
  const double inspired = (depth * perMeter + surface) * inert;
  const double start = inert * surface;

  double shortest = std::numeric_limits<double>::infinity();
  for (const EstimateCompartment& c : kEstimateTable) {
    const double mValue = c.a + surface / c.b;
    const double allowed = surface + (gfHigh / 100) * (mValue - surface);
    // A compartment limits the dive only if it starts below its limit and the depth can load it
    // past that. If none does, shortest stays infinite and the result is unlimited.
    if (!(inspired > allowed && allowed > start)) continue;
    const double fraction = (allowed - start) / (inspired - start);
    if (!(fraction > 0 && fraction < 1)) continue;
    // Inverts the half-time law: a fraction of 0.5 gives one half-time, 0.75 gives two.
    const double minutes = -c.halfTime * std::log(1 - fraction) / std::log(2.0);
    if (minutes > 0 && minutes < shortest) shortest = minutes;
  }
  if (std::isinf(shortest)) {
    estimate.unlimited = true;
  } else {
    estimate.minutes = saturatingInt(std::floor(shortest));
  }
  return estimate;
}

}  // namespace vodozor
