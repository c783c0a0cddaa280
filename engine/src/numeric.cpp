#include "vodozor/numeric.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vodozor {

double roundHalfUp(double value) {
  const double lower = std::floor(value);
  return value - lower >= 0.5 ? lower + 1 : lower;
}

int saturatingInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

std::string formatShortest(double value) {
  if (value == 0) return "0";  // also turns -0 into "0"
  std::array<char, 400> text{};
  const double magnitude = std::fabs(value);
  if (std::isfinite(value) && magnitude >= 1e-6 && magnitude < 1e17) {
    // Plain decimal notation with the fewest digits after the point that read back exactly.
    for (int decimals = 0; decimals <= 23; ++decimals) {
      std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
      if (std::strtod(text.data(), nullptr) == value) break;
    }
    return text.data();
  }
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text.data(), text.size(), "%.*g", precision, value);
    if (std::strtod(text.data(), nullptr) == value) break;
  }
  return text.data();
}

std::string formatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  const double scale = std::pow(10.0, decimals);
  double rounded = value;
  if (std::isfinite(value) && std::fabs(value) * scale < 1e15) {
    rounded = roundHalfUp(value * scale) / scale;
  }
  std::array<char, 400> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, rounded);
  return text.data();
}

}  // namespace vodozor
