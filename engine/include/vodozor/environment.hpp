// The dive site and the depth/pressure model every engine computation rests on.
#pragma once

#include <string>

namespace vodozor {

struct Environment {
  std::string waterType = "salt";  // "salt" or "fresh"; anything else behaves as fresh
  double altitude = 0;             // metres above sea level of the water surface
};

inline constexpr double kSeaLevelPressure = 1.0;        // bar
inline constexpr double kAltitudeScaleHeight = 8500;    // m
inline constexpr double kSaltWaterFactor = 0.1;         // bar per metre
inline constexpr double kFreshWaterFactor = 0.0975;     // bar per metre
inline constexpr double kWaterVapourPressure = 0.0627;  // bar, alveolar
inline constexpr double kAirNitrogenFraction = 0.79;

// 1.0 bar at or below sea level, otherwise 1.0 * e^(-altitude / 8500).
double surfacePressure(double altitude);
// 0.1 for "salt", 0.0975 for every other water type.
double waterPressureFactor(const std::string& waterType);
double depthToPressure(double depth, double surface = kSeaLevelPressure,
                       double factor = kSaltWaterFactor);
// May be negative; callers that need a depth clamp it at 0.
double pressureToDepth(double pressure, double surface = kSeaLevelPressure,
                       double factor = kSaltWaterFactor);
// Inert-gas pressure inhaled at `ambient` bar for an inert fraction between 0 and 1.
double inspiredInertPressure(double fraction, double ambient);

// Surface pressure and water factor of an environment as the tissue model uses them.
double surfacePressure(const Environment& environment);
double waterPressureFactor(const Environment& environment);

}  // namespace vodozor
