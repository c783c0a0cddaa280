#include "vodozor/numeric.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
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

__extension__ typedef unsigned __int128 Wide;

// Decimal digits of `value`, at least `minDigits` of them (leading zeros added).
std::string wideDigits(Wide value, std::size_t minDigits) {
  constexpr std::uint64_t kChunk = 10'000'000'000'000'000'000ULL;  // 10^19
  char digits[48];
  char* end = digits + sizeof digits;
  char* at = end;
  // Wide division is a library call on some targets: only for the rare values beyond 64 bits.
  while (value > std::numeric_limits<std::uint64_t>::max()) {
    auto chunk = static_cast<std::uint64_t>(value % kChunk);
    value /= kChunk;
    for (int i = 0; i < 19; ++i) {
      *--at = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  for (auto rest = static_cast<std::uint64_t>(value); rest != 0; rest /= 10) {
    *--at = static_cast<char>('0' + rest % 10);
  }
  std::string text;
  const auto count = static_cast<std::size_t>(end - at);
  if (count < minDigits) text.assign(minDigits - count, '0');
  text.append(at, count);
  return text;
}

// The magnitude times 10^decimals, rounded half up, computed exactly in integers: the magnitude
// is m * 2^e with m < 2^53 and 10^decimals = 5^decimals * 2^decimals, so the scaled value is
// (m * 5^decimals) * 2^(e + decimals), whose product fits in 100 bits. Empty when the scaled
// value itself does not fit in 127 bits (magnitudes beyond about 10^18).
std::optional<Wide> scaledHalfUp(double magnitude, int decimals) {
  if (magnitude == 0) return Wide{0};
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  Wide product = mantissa;
  for (int i = 0; i < decimals; ++i) product *= 5;
  const int shift = exponent + decimals;
  if (shift >= 0) {
    if (shift > 127 || (product >> (127 - shift)) != 0) return std::nullopt;
    return product << shift;
  }
  const int right = -shift;
  if (right > 100) return Wide{0};  // the product is below 2^100: less than half of one unit
  const Wide half = (product >> (right - 1)) & 1;
  return (product >> right) + half;
}

// The exact decimal expansion of the binary value by the C library, rounded half up.
std::string exactDigitsHalfUp(double magnitude, int decimals) {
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
  return kept;
}

}  // namespace

std::string formatDisplayFixed(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  // All digits of the rounded, scaled magnitude, with at least one before the point.
  const auto count = static_cast<std::size_t>(decimals);
  const std::optional<Wide> scaled = scaledHalfUp(magnitude, decimals);
  const std::string kept =
      scaled ? wideDigits(*scaled, count + 1) : exactDigitsHalfUp(magnitude, decimals);
  std::string text;
  text.reserve(kept.size() + 2);
  const bool allZero = kept.find_first_not_of('0') == std::string::npos;
  if (negative && !allZero) text.push_back('-');
  text.append(kept, 0, kept.size() - count);
  if (decimals > 0) {
    text.push_back('.');
    text.append(kept, kept.size() - count);
  }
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
