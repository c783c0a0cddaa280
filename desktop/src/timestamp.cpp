/*
 * Parses a date-time from left to right with one shared position. The two helpers advance it only
 * when they match, so a failed attempt at one separator can be followed by another at the same
 * place. The fields are collected first, then the date and time ranges are checked together, and
 * the result is a UTC time point.
 */
#include "timestamp.hpp"

#include <cctype>

namespace vodozor::desktop {

namespace {

// Reads exactly `digits` decimal digits at `pos`, advancing it.
std::optional<int> readNumber(std::string_view text, std::size_t& pos, int digits) {
  if (pos + static_cast<std::size_t>(digits) > text.size()) return std::nullopt;
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    char c = text[pos + static_cast<std::size_t>(i)];
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // At most four digits are asked for here, so the value stays within 9999 and cannot overflow.
    value = value * 10 + (c - '0');
  }
  pos += static_cast<std::size_t>(digits);
  return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

std::optional<Clock::time_point> parseIsoDateTime(std::string_view text) {
  using namespace std::chrono;
  std::size_t pos = 0;
  auto year = readNumber(text, pos, 4);
  if (!year || !expect(text, pos, '-')) return std::nullopt;
  auto month = readNumber(text, pos, 2);
  if (!month || !expect(text, pos, '-')) return std::nullopt;
  auto day = readNumber(text, pos, 2);
  if (!day) return std::nullopt;
  if (!expect(text, pos, 'T') && !expect(text, pos, 't') && !expect(text, pos, ' ')) {
    return std::nullopt;
  }
  auto hour = readNumber(text, pos, 2);
  if (!hour || !expect(text, pos, ':')) return std::nullopt;
  auto minute = readNumber(text, pos, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  milliseconds fraction{0};
  if (expect(text, pos, ':')) {
    auto s = readNumber(text, pos, 2);
    if (!s) return std::nullopt;
    second = *s;
    if (expect(text, pos, '.')) {
      // The digits count 100, 10 and 1 ms, and any further ones 0, so ".5" gives 500 ms and
      // ".1239" is cut to 123 ms rather than rounded.
      int scale = 100;
      std::size_t start = pos;
      while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        fraction += milliseconds((text[pos] - '0') * scale);
        scale /= 10;
        ++pos;
      }
      if (pos == start) return std::nullopt;
    }
  }
  minutes offset{0};
  if (pos < text.size()) {
    char zone = text[pos++];
    if (zone == 'Z' || zone == 'z') {
    } else if (zone == '+' || zone == '-') {
      auto oh = readNumber(text, pos, 2);
      if (!oh) return std::nullopt;
      // The result is ignored on purpose: the colon is optional, so "+0530" and "+05:30" read
      // alike.
      expect(text, pos, ':');
      auto om = readNumber(text, pos, 2);
      if (!om || *oh > 23 || *om > 59) return std::nullopt;
      // Holds local time minus UTC, which is why it is subtracted at the end: 12:00+02:00 becomes
      // 10:00 UTC, and 12:00-02:00 becomes 14:00.
      offset = minutes(*oh * 60 + *om) * (zone == '-' ? -1 : 1);
    } else {
      return std::nullopt;
    }
  }
  // Anything left after the zone makes the whole text invalid.
  if (pos != text.size()) return std::nullopt;
  const year_month_day date{std::chrono::year(*year),
                            std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // ok() knows month lengths and leap years, so 2023-02-29 is refused. Second 60 is let through
  // for leap seconds and rolls over: 23:59:60 becomes 00:00:00 of the next day. Hour 24 is
  // refused.
  if (!date.ok() || *hour > 23 || *minute > 59 || second > 60) return std::nullopt;
  return time_point_cast<Clock::duration>(sys_days(date) + hours(*hour) + minutes(*minute) +
                                          seconds(second) + fraction - offset);
}

}  // namespace vodozor::desktop
