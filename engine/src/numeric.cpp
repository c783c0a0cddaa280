#include "vodozor/numeric.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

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

std::string formatMessageFixed(double value, int decimals) {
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

namespace {

constexpr int kMaxDecimals = 20;
// Enough digits after the point to print any double exactly (the smallest subnormal needs 1074).
constexpr int kExactDigits = 1100;

}  // namespace

std::string formatDisplayFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  // The exact decimal expansion of the binary value; both glibc and musl print it exactly.
  std::vector<char> buffer(kExactDigits + 400);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", kExactDigits, magnitude);
  std::string exact(buffer.data());
  const auto point = exact.find('.');
  std::string whole = exact.substr(0, point);
  std::string fraction = exact.substr(point + 1);

  std::string kept = whole + fraction.substr(0, static_cast<size_t>(decimals));
  const bool roundUp = fraction[static_cast<size_t>(decimals)] >= '5';
  if (roundUp) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') {
      kept[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[static_cast<size_t>(i)];
    }
  }
  std::string text = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
  if (decimals > 0) {
    text.push_back('.');
    text.append(kept, kept.size() - static_cast<size_t>(decimals));
  }

  const bool allZero = text.find_first_not_of("0.") == std::string::npos;
  if (negative && !allZero) text.insert(text.begin(), '-');
  return text;
}

std::string formatDisplayTrimmed(double value, int decimals) {
  std::string text = formatDisplayFixed(value, decimals);
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

double roundDisplayFixed(double value, int decimals) {
  const std::string text = formatDisplayFixed(value, decimals);
  if (text.empty()) return value;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace vodozor
