// Text formatting of figures for the calculator screens: fixed decimals with halves rounded away
// from zero, decided on the exact binary value of the number (so 1.005 stays 1.00: it is stored
// below 1.005).
#pragma once

#include <string>

namespace vodozor {

// `decimals` digits after the point (0..20); halves away from zero; "-0.0" is never produced
// for a value that rounds to zero ("0.0"). Non-finite values give "".
std::string formatDisplayFixed(double value, int decimals);

// The same rounding, then trailing zeros (and a bare point) removed: 200 -> "200", 27.80 -> "27.8".
std::string formatDisplayTrimmed(double value, int decimals);

// The number the fixed text reads back to: formatDisplayFixed then parsed.
double roundDisplayFixed(double value, int decimals);

}  // namespace vodozor
