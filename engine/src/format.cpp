/*
 * Turns doubles into fixed decimal text by rounding their exact decimal expansion, with halves
 * going away from zero. The trimmed form and the numeric rounding both start from that text.
 */
#include "vodozor/format.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vodozor {

namespace {

constexpr int kMaxDecimals = 20;
// Enough digits after the point to print any double exactly (the smallest subnormal needs 1074).
constexpr int kExactDigits = 1100;

}  // namespace

std::string formatDisplayFixed(double value, int decimals) {
  // roundDisplayFixed relies on this empty text to hand NaN and infinities back unchanged.
  if (!std::isfinite(value)) return "";
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  // The exact decimal expansion of the binary value; both glibc and musl print it exactly.
  std::vector<char> buffer(kExactDigits + 400);
  // A double has at most 309 digits before the point, so the 400 spare bytes suffice.
  std::snprintf(buffer.data(), buffer.size(), "%.*f", kExactDigits, magnitude);
  std::string exact(buffer.data());
  const auto point = exact.find('.');
  std::string whole = exact.substr(0, point);
  std::string fraction = exact.substr(point + 1);

  std::string kept = whole + fraction.substr(0, static_cast<size_t>(decimals));
  // One digit decides because the digits are exact: 2.5 gives "3", but 1.005 is stored just below
  // and gives "1.00".
  const bool roundUp = fraction[static_cast<size_t>(decimals)] >= '5';
  if (roundUp) {
    // Carries through nines: 9.96 to one decimal goes from "99" to "100", hence "10.0".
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
  // Split from the end, since a carry may have added a leading digit.
  std::string text = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
  if (decimals > 0) {
    text.push_back('.');
    text.append(kept, kept.size() - static_cast<size_t>(decimals));
  }

  // Keeps -0.04 at one decimal from showing as "-0.0".
  const bool allZero = text.find_first_not_of("0.") == std::string::npos;
  if (negative && !allZero) text.insert(text.begin(), '-');
  return text;
}

std::string formatDisplayTrimmed(double value, int decimals) {
  std::string text = formatDisplayFixed(value, decimals);
  // Without a point the zeros count: "100" must not become "1".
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
