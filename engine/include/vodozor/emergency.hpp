// Emergency gas analysis: can both divers make the planned ascent on bottom gas (until the first
// switch) breathing harder than normal, and still keep every tank's reserve? Plus the turn
// pressure.
#pragma once

#include <optional>
#include <vector>

#include "vodozor/plan_records.hpp"

namespace vodozor {

struct DivePlanResult;

// Reads the result's merged segments, gas switches and tank usage; changes nothing.
EmergencyAnalysis calculateEmergencyAnalysis(const DivePlanResult& plan,
                                             const std::vector<Tank>& tanks,
                                             const PlannerSettings& settings);

// ceil((totalGasNeeded / bottomVolume x 2 + minReservePressure) / 10) x 10 bar; none when the
// figures cannot give a pressure (no bottom volume, or a non-finite input).
std::optional<double> turnPressure(double totalGasNeeded, double bottomVolume,
                                   double minReservePressure);

}  // namespace vodozor
