/*
 * Breaks an instant into UTC calendar fields and lets strftime lay them out.
 */
#include "utc_time.hpp"

namespace vodozor::service {

std::string formatUtc(std::time_t t, const char* format) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

}  // namespace vodozor::service
