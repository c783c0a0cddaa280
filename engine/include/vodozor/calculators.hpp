// The stand-alone gas calculators: MOD / best mix / EAD / END, SAC, rock bottom, nitrox and trimix
// partial-pressure blends and the six unit conversions. Each is a pure function of numbers the
// screen parsed from its fields (a field that does not parse is passed as NaN); the results carry
// both the figures and the display texts, rounded as the screens show them.
#pragma once

#include <optional>
#include <string>

#include "vodozor/environment.hpp"

namespace vodozor {

// Depth units of typed input: "meters" or "feet". Anything other than "feet" is metres.
inline constexpr const char* kFeet = "feet";

// A depth result shown in metres and feet, one decimal each.
struct DepthFigure {
  bool isValid = false;
  double meters = 0;
  double feet = 0;
  std::string metersText;  // "" when invalid
  std::string feetText;
};

// Maximum operating depth of `o2` percent at `ppo2` bar in the environment's water column.
DepthFigure calculateMod(double o2, double ppo2, const Environment& environment = {});

struct BestMixResult {
  bool isValid = false;
  double o2Percent = 0;     // at most 100
  std::string percentText;  // one decimal
  std::string label;        // "hypoxic", "air" or "ean"
  int eanNumber = 0;        // the shown percentage to the nearest whole number
  std::string labelText;    // "Hypoxic Mix", "AIR" or "EAN 35"
};
BestMixResult calculateBestMix(double depth, const std::string& depthUnit, double ppo2,
                               const Environment& environment = {});

// Equivalent air depth of a nitrox (21 to 100 % oxygen).
DepthFigure calculateEad(double depth, const std::string& depthUnit, double o2,
                         const Environment& environment = {});
// Equivalent narcotic depth; `he` is 0 outside trimix mode (NaN counts as 0).
DepthFigure calculateEnd(double depth, const std::string& depthUnit, double o2, double he,
                         bool oxygenNarcotic, const Environment& environment = {});

struct SacInput {
  double tankVolume = 0;
  std::string volumeUnit = "liters";  // or "cuft"
  double startPressure = 0;
  double endPressure = 0;
  std::string pressureUnit = "bar";  // or "psi"
  double averageDepth = 0;
  std::string depthUnit = "meters";  // or "feet"
  double diveTime = 0;               // minutes
  Environment environment;
};
struct SacResult {
  bool isValid = false;
  double litersPerMin = 0;  // the one-decimal figure
  std::string litersPerMinText;
  double cubicFeetPerMin = 0;  // the two-decimal figure
  std::string cubicFeetPerMinText;
  std::string band;  // "excellent", "good", "average", "high"
  std::string bandText;
};
SacResult calculateSac(const SacInput& input);

struct RockBottomInput {
  double maxDepth = 0;
  std::string depthUnit = "meters";  // also the unit of the stop depth
  double tankVolume = 0;             // litres
  double sacRate = 0;                // L/min
  bool shareAir = true;
  double stressFactor = 2.5;  // only used while sharing
  double ascentRate = 0;
  std::string ascentRateUnit = "mpm";  // or "fpm"
  bool safetyStop = true;
  std::optional<double> stopDepth;     // absent or NaN: no stop
  std::optional<double> stopDuration;  // minutes
  Environment environment;
};
struct RockBottomResult {
  bool isValid = false;
  double gasLiters = 0;
  double turnPressureBar = 0;
  double turnPressurePsi = 0;
  double ascentTime = 0;        // minutes
  double gasLitersRounded = 0;  // rounded up to whole litres
  double turnPressureBarRounded = 0;
  double turnPressurePsiRounded = 0;  // from the unrounded bar figure
  std::string ascentTimeText;         // one decimal
};
RockBottomResult calculateRockBottom(const RockBottomInput& input);

// Partial-pressure blends; pressures in bar, fractions in percent. An invalid result carries 0 for
// every addition, the current pressure for every pressure and an error code.
struct NitroxBlendResult {
  double o2ToAdd = 0;
  double pressureAfterO2 = 0;
  double airToAdd = 0;
  double finalPressure = 0;
  bool isValid = false;
  std::string error;  // "" when valid
};
NitroxBlendResult computeNitroxBlend(double currentPressure, double currentO2,
                                     double targetPressure, double targetO2);

struct TrimixBlendResult {
  double o2ToAdd = 0;
  double pressureAfterO2 = 0;
  double heToAdd = 0;
  double pressureAfterHe = 0;
  double airToAdd = 0;
  double finalPressure = 0;
  bool isValid = false;
  std::string error;
};
TrimixBlendResult computeTrimixBlend(double currentPressure, double currentO2, double currentHe,
                                     double targetPressure, double targetO2, double targetHe);

// English text of a blend error code ("Invalid parameters" for an unknown one).
std::string blendErrorMessage(const std::string& code);

// One card of the conversions tool: quantity "depth", "temperature", "pressure", "volume",
// "weight" or "speed"; direction "toImperial" or "toMetric".
struct UnitConversion {
  bool isValid = false;
  double value = 0;
  std::string text;   // with the card's decimals
  std::string error;  // for an unknown quantity or direction, or a value that is not a number
};
UnitConversion convertUnit(const std::string& quantity, const std::string& direction, double value);

}  // namespace vodozor
