// What the two log readers share: XML look-ups by local name, number parsing, the error records,
// and the checks every dive passes whatever its format. Private to engine/src/dive_log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vodozor/dive_log.hpp"
#include "xml.hpp"

namespace vodozor::dive_log {

PlanMessage logError(std::string code, std::string message, MessageParams params = {});

// The element's name without a namespace prefix ("uddf:depth" -> "depth").
std::string_view localName(const pugi::xml_node& node);
// The first child element of that local name (an empty node when there is none).
pugi::xml_node child(const pugi::xml_node& node, std::string_view name);
// The trimmed text inside an element.
std::string_view textOf(const pugi::xml_node& node);

// A decimal number filling the whole text (spaces around it allowed): "30.5", "-2", "1e7".
std::optional<double> parseNumber(std::string_view text);
// The number at the start of a text followed by a unit: "30.5 m" -> 30.5 and "m".
struct Measure {
  double value = 0;
  std::string_view unit;
};
std::optional<Measure> parseMeasure(std::string_view text);

// Appends the dive's first problem to its errors: no samples, no gases, too many samples, samples
// out of order, values out of range, gases that make no mix, switches after the end.
void checkDive(LoggedDive& dive);

// A value that is not a number where one was expected (sample 0: outside the samples).
PlanMessage invalidValue(int dive, int sample, const char* field, std::string_view value);

void readUddf(const pugi::xml_node& root, DiveLog& log);
void readSubsurface(const pugi::xml_node& root, DiveLog& log);

}  // namespace vodozor::dive_log
