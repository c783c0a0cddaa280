/*
 * Turns the text of a dive log into checked dives and into a short list of them. readDiveLog
 * limits the size, parses the XML, picks a reader by the root element's name and then runs
 * checkDive on each dive; listLoggedDives reduces that result to one row per dive. Problems are
 * recorded, not thrown, at two levels: an error of the whole file empties the dive list, while an
 * error of one dive stays with that dive and leaves the others usable. The look-up and number
 * helpers serve the format readers as well and return views into the caller's text or the XML
 * tree.
 */
#include "vodozor/dive_log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "readers.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor {
namespace dive_log {

PlanMessage logError(std::string code, std::string message, MessageParams params) {
  PlanMessage error;
  error.type = "error";
  error.code = std::move(code);
  error.message = std::move(message);
  error.params = std::move(params);
  return error;
}

// Cuts after the last colon. The result points into the node's own name, so it must not outlive
// the XML document.
std::string_view localName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and skips text and comments. The empty node returned at the end
// can be tested as false or iterated over without a special case.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
    if (item.type() == pugi::node_element && localName(item) == name) return item;
  }
  return {};
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only moves the ends of the view, so the result still points into the caller's text; blank text
// gives an empty view.
std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The length of the decimal number at the start of `text` (0 when there is none).
std::size_t numberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Counts digits on both sides of the point together, so "5." and ".5" are numbers while "-" and
  // "." have no digit and give 0.
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  // The exponent counts only when a digit follows: "1e7" has length 3, but "5em" has length 1 and
  // leaves "em" as the unit. The scan stops after four exponent digits.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    const std::size_t start = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - start < 4) ++j;
    if (j > start) i = j;
  }
  return i;
}

std::optional<double> toNumber(std::string_view digits) {
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  const std::string copy(digits);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole copy has to be consumed, and a number too large for a double, such as "1e999",
  // becomes infinity and is refused.
  if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::string_view textOf(const pugi::xml_node& node) { return trim(node.child_value()); }

std::optional<double> parseNumber(std::string_view text) {
  text = trim(text);
  const std::size_t length = numberLength(text);
  // The number has to fill the text: "30.5" passes and "30.5 m" does not, because 4 characters of
  // 6 are number.
  if (length == 0 || length != text.size()) return std::nullopt;
  return toNumber(text);
}

std::optional<Measure> parseMeasure(std::string_view text) {
  text = trim(text);
  const std::size_t length = numberLength(text);
  if (length == 0) return std::nullopt;
  const auto value = toNumber(text.substr(0, length));
  if (!value) return std::nullopt;
  // The unit is a view into the text passed in, so that text has to outlive the Measure. For "30.5
  // m" the number is 4 characters long and the trimmed rest is "m".
  return Measure{*value, trim(text.substr(length))};
}

PlanMessage invalidValue(int dive, int sample, const char* field, std::string_view value) {
  // Long values are cut, so that a message never carries a whole file.
  std::string shown(value.substr(0, 40));
  return logError("LOG_INVALID_VALUE",
                  "Dive " + std::to_string(dive) + ": the " + field + " \"" + shown +
                      "\" is not a number the log format allows",
                  {{"dive", dive}, {"sample", sample}, {"field", field}, {"value", shown}});
}

void checkDive(LoggedDive& dive) {
  // A problem the reader already recorded is the dive's first one and stays the only one; the data
  // behind it may be incomplete, so further checks would only add follow-up errors.
  if (!dive.errors.empty()) return;
  const int n = dive.index;
  const std::string prefix = "Dive " + std::to_string(n) + ": ";
  const auto fail = [&dive](PlanMessage message) { dive.errors.push_back(std::move(message)); };
  if (dive.samples.empty()) {
    return fail(logError("LOG_NO_SAMPLES", prefix + "the log holds no depth samples for it",
                         {{"dive", n}}));
  }
  if (dive.gases.empty()) {
    return fail(
        logError("LOG_NO_GASES", prefix + "the log names no breathing gas for it", {{"dive", n}}));
  }
  for (std::size_t g = 0; g < dive.gases.size(); ++g) {
    const LoggedGas& gas = dive.gases[g];
    // Written as a negated list of what is allowed, so a NaN fails too. Oxygen 18 with helium 45
    // passes, as their sum is 63; oxygen 60 with helium 50 fails at 110.
    if (!(gas.o2 > 0 && gas.o2 <= 100 && gas.he >= 0 && gas.he < 100 && gas.o2 + gas.he <= 100)) {
      return fail(logError("LOG_INVALID_GAS",
                           prefix + "the gas " + gas.id + " (" + formatShortest(gas.o2) +
                               " % oxygen, " + formatShortest(gas.he) +
                               " % helium) is not a breathing mix",
                           {{"dive", n}, {"gas", gas.id}, {"o2", gas.o2}, {"he", gas.he}}));
    }
  }
  // Starts below zero so that a first sample at minute 0 counts as later. Times must strictly
  // increase, so two samples at the same minute are refused.
  double previous = -1;
  for (std::size_t i = 0; i < dive.samples.size(); ++i) {
    const LoggedSample& sample = dive.samples[i];
    const int s = static_cast<int>(i) + 1;
    if (sample.time < 0 || sample.time > kMaxLogMinutes) {
      return fail(
          logError("LOG_TIME_OUT_OF_RANGE",
                   prefix + "sample " + std::to_string(s) + " lies at minute " +
                       formatShortest(sample.time) + ", outside the dive's first " +
                       formatShortest(kMaxLogMinutes) + " minutes",
                   {{"dive", n}, {"sample", s}, {"time", sample.time}, {"max", kMaxLogMinutes}}));
    }
    if (!(sample.time > previous)) {
      return fail(logError(
          "LOG_SAMPLES_OUT_OF_ORDER",
          prefix + "sample " + std::to_string(s) + " at minute " + formatShortest(sample.time) +
              " does not come after minute " + formatShortest(previous),
          {{"dive", n}, {"sample", s}, {"time", sample.time}, {"previousTime", previous}}));
    }
    previous = sample.time;
    if (sample.depth < 0 || sample.depth > kMaxLogDepth) {
      return fail(
          logError("LOG_DEPTH_OUT_OF_RANGE",
                   prefix + "sample " + std::to_string(s) + " has a depth of " +
                       formatShortest(sample.depth) + " m, outside 0 to " +
                       formatShortest(kMaxLogDepth) + " m",
                   {{"dive", n}, {"sample", s}, {"depth", sample.depth}, {"max", kMaxLogDepth}}));
    }
    for (const LoggedPressure& pressure : sample.pressures) {
      if (pressure.pressure < 0 || pressure.pressure > kMaxLogPressure) {
        return fail(invalidValue(n, s, "pressure", formatShortest(pressure.pressure) + " bar"));
      }
    }
  }
  for (const LoggedTank& tank : dive.tanks) {
    // Absent pressures are skipped, since a log need not give them. Sample number 0 marks a value
    // that belongs to the tank and not to a sample.
    for (const auto& pressure : {tank.startPressure, tank.endPressure}) {
      if (pressure && (*pressure < 0 || *pressure > kMaxLogPressure)) {
        return fail(invalidValue(n, 0, "pressure", formatShortest(*pressure) + " bar"));
      }
    }
    if (tank.volume && !(*tank.volume > 0 && *tank.volume <= 1000)) {
      return fail(invalidValue(n, 0, "volume", formatShortest(*tank.volume) + " l"));
    }
  }
}

}  // namespace dive_log

using dive_log::logError;

DiveLog readDiveLog(std::string_view text) {
  DiveLog log;
  // Tested before parsing, so an oversized file costs neither the time nor the memory of building
  // its tree.
  if (text.size() > kMaxLogBytes) {
    log.errors.push_back(logError("LOG_TOO_LARGE",
                                  "The file is larger than " + std::to_string(kMaxLogMegabytes) +
                                      " MB, the largest dive log Vodozor reads",
                                  {{"maxMegabytes", kMaxLogMegabytes}}));
    return log;
  }
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0));
    const auto upTo = text.substr(0, std::min(offset, text.size()));
    const int line = 1 + static_cast<int>(std::count(upTo.begin(), upTo.end(), '\n'));
    log.errors.push_back(logError("LOG_MALFORMED_XML",
                                  "The file is not well-formed XML (" +
                                      std::string(parsed.description()) + " on line " +
                                      std::to_string(line) + "): it may be cut short or damaged",
                                  {{"line", line}}));
    return log;
  }
  const pugi::xml_node root = document.document_element();
  // Comparing the local name accepts a root with a namespace prefix.
  const std::string_view rootName = root ? dive_log::localName(root) : std::string_view{};
  if (rootName == "uddf") {
    dive_log::readUddf(root, log);
  } else if (rootName == "divelog") {
    dive_log::readSubsurface(root, log);
  } else {
    log.errors.push_back(logError("LOG_UNKNOWN_FORMAT",
                                  "The file is neither a UDDF file nor a Subsurface dive log"));
    return log;
  }
  // Readers may have stored some dives before a file-level error; they are dropped so that no
  // caller takes part of a log for the whole. This comes before the empty test, which would
  // otherwise add LOG_NO_DIVES to the real cause.
  if (!log.errors.empty()) {
    log.dives.clear();
    return log;
  }
  if (log.dives.empty()) {
    log.errors.push_back(logError("LOG_NO_DIVES", "The file holds no dives"));
    return log;
  }
  for (LoggedDive& dive : log.dives) dive_log::checkDive(dive);
  return log;
}

LoggedDiveList listLoggedDives(std::string_view text) {
  DiveLog log = readDiveLog(text);
  LoggedDiveList list;
  list.format = log.format;
  list.version = log.version;
  list.errors = std::move(log.errors);
  // Tells about the file only. A valid list can still hold rows with isValid false, each with its
  // own errors.
  list.isValid = list.errors.empty();
  for (LoggedDive& dive : log.dives) {
    LoggedDiveSummary row;
    row.index = dive.index;
    row.dateTime = dive.dateTime;
    row.sampleCount = static_cast<int>(dive.samples.size());
    for (const LoggedSample& sample : dive.samples) {
      if (sample.depth > row.maxDepth) row.maxDepth = sample.depth;
    }
    // The last sample's time is the duration, which relies on the increasing order checkDive
    // demands. A dive that failed still gets a row, filled from whatever was read.
    if (!dive.samples.empty()) row.duration = dive.samples.back().time;
    row.errors = std::move(dive.errors);
    row.isValid = row.errors.empty();
    list.dives.push_back(std::move(row));
  }
  return list;
}

}  // namespace vodozor
