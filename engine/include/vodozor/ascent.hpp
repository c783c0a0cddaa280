// The final ascent of an open-circuit plan: first leg, switches to decompression gases, stops held
// until the ceiling reaches the next stop (never shorter than the stop below), safety stop,
// surface.
#pragma once

#include <vector>

#include "vodozor/ceiling.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor {

inline constexpr double kSafetyStopDepth = 5;    // m
inline constexpr double kSafetyStopMinutes = 3;  // min

struct FinalAscentInput {
  TissueState tissues;
  double depth = 0;               // where the last level ends
  GasMix gas;                     // gas breathed there
  std::vector<GasMix> decoGases;  // gases of the tanks marked for decompression, in tank order
  PlannerSettings settings;
  double runTime = 0;
  double firstStop = 0;  // 0 when no decompression is required
  Environment environment;
};

struct FinalAscent {
  std::vector<PlanSegment> segments;
  std::vector<DecoStop> decoStops;
  std::vector<GasSwitch> gasSwitches;
  std::vector<ProfilePoint> profilePoints;
  double endTime = 0;
  double totalDecoTime = 0;   // stop minutes plus the switch minutes made at stops
  double decoStopTime = 0;    // stop minutes alone
  double decoSwitchTime = 0;  // the switch minutes counted in totalDecoTime
  TissueState tissues;
};

FinalAscent planFinalAscent(const FinalAscentInput& input);

}  // namespace vodozor
