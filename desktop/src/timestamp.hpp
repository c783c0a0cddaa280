// ISO 8601 date-times as the interface and the account service write them.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace vodozor::desktop {

using Clock = std::chrono::system_clock;

// Reads "YYYY-MM-DDTHH:MM[:SS[.fff…]]" with "Z", "+HH:MM", "-HH:MM", "+HHMM" or no zone (taken as
// UTC); a space may stand for "T". Nothing when the text is not such a date-time.
std::optional<Clock::time_point> parseIsoDateTime(std::string_view text);

}  // namespace vodozor::desktop
