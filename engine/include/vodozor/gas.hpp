// Breathing gases: the GasMix record, its factory and the gas figures.
// Every figure here uses a 1.0 bar surface and 10 metres per bar, whatever the environment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vodozor {

struct GasMix {
  std::string id;  // random RFC 4122 v4 UUID
  std::string name;
  double o2 = 21;  // percent
  double he = 0;   // percent
  double n2 = 79;  // percent, always 100 - o2 - he
  bool isBottomGas = true;
  bool isDecoGas = false;
  int mod = 0;       // metres, for the ppO2 limit given to the factory
  int minDepth = 0;  // metres; 0 for 18 % oxygen or more
};

inline constexpr double kMinSafePpo2 = 0.18;
inline constexpr double kDefaultMaxPpo2 = 1.4;
inline constexpr double kDefaultDecoPpo2 = 1.6;
inline constexpr double kDangerPpo2 = 1.6;
inline constexpr double kElevatedGasDensity = 5.2;   // g/L
inline constexpr double kDangerousGasDensity = 6.2;  // g/L

// A fresh random version-4 UUID (from a per-thread generator seeded by the system's random
// source).
std::string randomUuid();

GasMix createGasMix(double o2, double he, bool isBottomGas, bool isDecoGas,
                    double maxPpo2 = kDefaultMaxPpo2);
std::string gasMixName(double o2, double he);
int maxOperatingDepth(double o2, double maxPpo2 = kDefaultMaxPpo2);
int minimumOperatingDepth(double o2, double minPpo2 = kMinSafePpo2);
double partialPressureO2(double o2, double depth);
// The two equivalent-narcotic-depth rules, each in one place; `head` is the depth of water that
// weighs as much as the surface's air (10 m for the planner's gas figures).
// Oxygen not counted as narcotic: nitrogen alone, against air's 79 %:
//   (depth + head) x (nitrogenFraction / 0.79) - head.
double endNitrogenNarcotic(double depth, double nitrogenFraction, double head = 10);
// Oxygen counted as narcotic as nitrogen (only helium is not):
//   (depth + head) x (1 - heliumFraction) - head.
double endOxygenNarcotic(double depth, double heliumFraction, double head = 10);
// The planner's END (plan results' maxEnd): endNitrogenNarcotic of the gas, whole metres.
int equivalentNarcoticDepth(double depth, const GasMix& gas);
double gasDensity(const GasMix& gas, double depth);

struct GasSafety {
  bool isSafe = true;
  double ppo2 = 0;
  bool isHypoxic = false;
  bool isHyperoxic = false;
  std::vector<std::string> warnings;
};
GasSafety checkGasSafety(const GasMix& gas, double depth, double maxPpo2 = kDefaultMaxPpo2);

// Richest decompression gas whose MOD (at maxPpo2) and minimum depth allow `depth`.
std::optional<GasMix> selectDecoGas(const std::vector<GasMix>& gases, double depth,
                                    double maxPpo2 = kDefaultDecoPpo2);

struct GasColor {
  // "air", "ean80", "ean50", "ean36", "ean32", "oxygen", "trimix" or "default"
  std::string colorClass;
  std::string color;  // "#rrggbb"
};
GasColor gasColor(const GasMix& gas);

struct GasPreset {
  std::string name;
  double o2;
  double he;
};
const std::vector<GasPreset>& gasPresets();

}  // namespace vodozor
