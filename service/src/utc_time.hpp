// Formatting instants as UTC text (strftime formats).
#pragma once

#include <ctime>
#include <string>

namespace vodozor::service {

// `format` applied to `t` in UTC, e.g. "%Y-%m-%dT%H:%M:%SZ".
std::string formatUtc(std::time_t t, const char* format);

}  // namespace vodozor::service
