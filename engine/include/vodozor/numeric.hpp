// Rounding and number-to-text rules shared by every engine figure and message.
#pragma once

#include <string>

namespace vodozor {

// Rounds to the nearest integer, halves towards positive infinity (2.5 -> 3, -2.5 -> -2).
double roundHalfUp(double value);

// Converts to int, saturating at the int range; NaN becomes 0. Never undefined behaviour.
int saturatingInt(double value);

// The shortest decimal text that reads back as the same double ("32.5", "1.4", "21").
std::string formatShortest(double value);

// Exactly `decimals` digits after the point, halves rounded up ("3.00", "1.38").
std::string formatFixed(double value, int decimals);

}  // namespace vodozor
