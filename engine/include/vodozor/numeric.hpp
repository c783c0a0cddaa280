// Rounding and number-to-text rules shared by every engine figure and message: the one place for
// fixed-decimal text, both the planner's messages and the calculator screens.
#pragma once

#include <string>

namespace vodozor {

// Rounds to the nearest integer, halves towards positive infinity (2.5 -> 3, -2.5 -> -2).
double roundHalfUp(double value);

// Converts to int, saturating at the int range; NaN becomes 0. Never undefined behaviour.
int saturatingInt(double value);

// The shortest decimal text that reads back as the same double ("32.5", "1.4", "21").
std::string formatShortest(double value);

// Fixed decimals in planner messages and reports: exactly `decimals` digits after the point,
// halves rounded up on the scaled value ("3.00", "1.38").
std::string formatMessageFixed(double value, int decimals);

// Fixed decimals on the calculator screens: `decimals` digits after the point (0..20), halves away
// from zero, decided on the exact binary value of the number (so 1.005 stays 1.00: it is stored
// below 1.005); "-0.0" is never produced for a value that rounds to zero ("0.0"). Non-finite values
// give "".
std::string formatDisplayFixed(double value, int decimals);

// The display rounding, then trailing zeros (and a bare point) removed: 200 -> "200", 27.80 ->
// "27.8".
std::string formatDisplayTrimmed(double value, int decimals);

// The number the display text reads back to: formatDisplayFixed then parsed.
double roundDisplayFixed(double value, int decimals);

}  // namespace vodozor
