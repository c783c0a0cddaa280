/*
 * Converts between depth, ambient pressure and inspired inert gas pressure, with altitude setting
 * the surface pressure and water type the pressure per metre.
 */
#include "vodozor/environment.hpp"

#include <cmath>

namespace vodozor {

double surfacePressure(double altitude) {
  // Written so that NaN also lands on sea level.
  if (!(altitude > 0)) return kSeaLevelPressure;
  // Pressure falls exponentially: at one scale height about 37 percent is left.
  return kSeaLevelPressure * std::exp(-altitude / kAltitudeScaleHeight);
}

double waterPressureFactor(const std::string& waterType) {
  // Any text other than exactly "salt" counts as fresh water.
  return waterType == "salt" ? kSaltWaterFactor : kFreshWaterFactor;
}

double depthToPressure(double depth, double surface, double factor) {
  return surface + depth * factor;
}

double pressureToDepth(double pressure, double surface, double factor) {
  // Undoes depthToPressure for the same surface and factor; pressures below the surface give
  // negative depths.
  return (pressure - surface) / factor;
}

double inspiredInertPressure(double fraction, double ambient) {
  return fraction * (ambient - kWaterVapourPressure);
}

double surfacePressure(const Environment& environment) {
  return surfacePressure(environment.altitude);
}

double waterPressureFactor(const Environment& environment) {
  return waterPressureFactor(environment.waterType);
}

}  // namespace vodozor
