// Subsurface's XML dive log: values written with their units ("30.5 m", "45:30 min", "32.0%",
// "180.0 bar", "12.0 l"), cylinders listed in each dive and referred to by their position.
#include <string>
#include <utility>

#include "readers.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor::dive_log {
namespace {

// Units per metric unit, so the parsers divide by them: 100 ft becomes about 30.48 m and 3000 psi
// about 206.8 bar.
constexpr double kFeetPerMetre = 3.28084;
constexpr double kPsiPerBar = 14.5038;
constexpr int kMaxCylinders = 20;

// A missing version attribute reads as empty text and is accepted.
bool supportedVersion(std::string_view version) {
  return version.empty() || version == "1" || version == "2" || version == "3";
}

// "45:30 min" (minutes:seconds), "1:02:03" (hours:minutes:seconds), "12.5 min", "90 s".
std::optional<double> parseMinutes(std::string_view text) {
  // Reads one number per turn and goes on while the remainder starts with a colon. A fourth number
  // is refused before it is stored, which keeps the index inside the three parts.
  std::string_view rest = text;
  double parts[3] = {0, 0, 0};
  int count = 0;
  while (true) {
    const auto measure = parseMeasure(rest);
    if (!measure || count == 3) return std::nullopt;
    parts[count++] = measure->value;
    if (!measure->unit.starts_with(":")) {
      rest = measure->unit;
      break;
    }
    rest = measure->unit.substr(1);
  }
  // Only the parts after the first are limited to below 60: "90:00" is 90 minutes, while "45:75"
  // is refused.
  for (int i = 1; i < count; ++i) {
    if (parts[i] < 0 || parts[i] >= 60) return std::nullopt;
  }
  // "1:02:03" gives 60 + 2 + 0.05 = 62.05 minutes.
  if (count == 3) return parts[0] * 60 + parts[1] + parts[2] / 60;
  if (count == 2) {
    if (!rest.empty() && rest != "min") return std::nullopt;
    // "45:30 min" gives 45 + 30 / 60 = 45.5.
    return parts[0] + parts[1] / 60;
  }
  if (rest.empty() || rest == "min") return parts[0];
  // A single number counts as minutes unless it is marked as seconds: "90 s" gives 1.5, "90" gives
  // 90.
  if (rest == "s" || rest == "sec") return parts[0] / 60;
  return std::nullopt;
}

std::optional<double> parseDepth(std::string_view text) {
  const auto measure = parseMeasure(text);
  if (!measure) return std::nullopt;
  // A bare number is taken as metres. An unknown unit gives nothing instead of a guess, so the
  // caller reports the value.
  if (measure->unit.empty() || measure->unit == "m") return measure->value;
  if (measure->unit == "ft") return measure->value / kFeetPerMetre;
  return std::nullopt;
}

std::optional<double> parsePressure(std::string_view text) {
  const auto measure = parseMeasure(text);
  if (!measure) return std::nullopt;
  // Follows parseDepth: bar when no unit is given, psi converted, anything else refused. The range
  // is left to checkDive.
  if (measure->unit.empty() || measure->unit == "bar") return measure->value;
  if (measure->unit == "psi") return measure->value / kPsiPerBar;
  return std::nullopt;
}

std::optional<double> parsePercent(std::string_view text) {
  const auto measure = parseMeasure(text);
  if (!measure || !(measure->unit.empty() || measure->unit == "%")) return std::nullopt;
  return measure->value;
}

std::optional<double> parseLitres(std::string_view text) {
  const auto measure = parseMeasure(text);
  if (!measure || !(measure->unit.empty() || measure->unit == "l")) return std::nullopt;
  return measure->value;
}

// Fills gases and tanks in step, one of each per cylinder, so an index means the same cylinder in
// both. Returns false once it has recorded an error in the dive, and the caller must then stop
// reading it.
bool readCylinders(const pugi::xml_node& element, LoggedDive& dive) {
  const int n = dive.index;
  for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element || localName(item) != "cylinder") continue;
    // Cylinders beyond the limit are ignored without an error; a later switch to one of them is
    // then reported as an unknown gas.
    if (dive.gases.size() >= kMaxCylinders) break;
    // The position counts from 0 and is what the log's references use, while the id counts from 1:
    // position 0 is "cylinder-1".
    const std::size_t position = dive.gases.size();
    LoggedGas gas;
    gas.id = "cylinder-" + std::to_string(position + 1);
    gas.o2 = 21;  // a cylinder without an oxygen figure holds air
    if (const auto o2 = item.attribute("o2")) {
      const auto value = parsePercent(o2.value());
      if (!value) {
        dive.errors.push_back(invalidValue(n, 0, "gas", o2.value()));
        return false;
      }
      gas.o2 = *value;
    }
    if (const auto he = item.attribute("he")) {
      const auto value = parsePercent(he.value());
      if (!value) {
        dive.errors.push_back(invalidValue(n, 0, "gas", he.value()));
        return false;
      }
      gas.he = *value;
    }
    // Named only after both fractions are read, so that the name matches the final mix.
    gas.name = gasMixName(gas.o2, gas.he);
    LoggedTank tank;
    tank.id = gas.id;
    tank.gas = position;
    // Reads one optional attribute into the tank. An absent attribute is a success that leaves the
    // value unset; false means that the text was unreadable and the error is already recorded.
    const auto measure = [&](const char* name, const char* field, auto parse,
                             std::optional<double>& into) {
      const auto attribute = item.attribute(name);
      if (!attribute) return true;
      const auto value = parse(attribute.value());
      if (!value) {
        dive.errors.push_back(invalidValue(n, 0, field, attribute.value()));
        return false;
      }
      into = *value;
      return true;
    };
    // The || chain stops at the first failure, so a cylinder adds at most one error.
    if (!measure("size", "volume", parseLitres, tank.volume) ||
        !measure("start", "pressure", parsePressure, tank.startPressure) ||
        !measure("end", "pressure", parsePressure, tank.endPressure)) {
      return false;
    }
    // Both lists grow together and only after the whole cylinder was read, which keeps their
    // indexes aligned.
    dive.gases.push_back(std::move(gas));
    dive.tanks.push_back(std::move(tank));
  }
  return true;
}

// The cylinder a gas change names: by position, or by its o2 + 65536 x he value.
std::optional<std::size_t> changedCylinder(const pugi::xml_node& event, const LoggedDive& dive) {
  // When the position is given it settles the matter; the packed value is not tried as a second
  // chance.
  if (const auto cylinder = event.attribute("cylinder")) {
    const auto index = parseNumber(cylinder.value());
    if (!index || *index < 0 || *index != static_cast<double>(static_cast<int>(*index)) ||
        *index >= static_cast<double>(dive.gases.size())) {
      return std::nullopt;
    }
    return static_cast<std::size_t>(*index);
  }
  const auto value = parseNumber(event.attribute("value").value());
  // The upper bound is 100 % of each gas, 6553700, which fits an int, so the cast below is exact
  // for whole values.
  if (!value || *value < 0 || *value > 100 * 65536 + 100) return std::nullopt;
  const int packed = static_cast<int>(*value);
  // Oxygen sits in the low 16 bits and helium above them: 2949138 = 45 * 65536 + 18 gives 18 %
  // oxygen and 45 % helium.
  const double o2 = packed & 0xffff;
  const double he = packed >> 16;
  for (std::size_t i = 0; i < dive.gases.size(); ++i) {
    // The packed value holds whole percentages, so the cylinder's figures are rounded before the
    // comparison. If two cylinders hold the same mix, the first one is chosen.
    if (roundHalfUp(dive.gases[i].o2) == o2 && roundHalfUp(dive.gases[i].he) == he) return i;
  }
  return std::nullopt;
}

// Fills the dive in document order and returns at the first unreadable value, with the error
// stored in the dive. What was read until then stays in place, and checkDive adds nothing further.
void readDive(const pugi::xml_node& element, LoggedDive& dive) {
  const int n = dive.index;
  const std::string date(std::string_view(element.attribute("date").value()).substr(0, 20));
  const std::string time(std::string_view(element.attribute("time").value()).substr(0, 20));
  dive.dateTime = time.empty() ? date : date + "T" + time;
  // Cylinders have to come first: gas changes are resolved against dive.gases and sample pressures
  // against dive.tanks.
  if (!readCylinders(element, dive)) return;

  // The first dive computer's recording; old logs keep the samples in the dive itself.
  pugi::xml_node recording = child(element, "divecomputer");
  if (!recording) recording = element;
  // Carries the depth from sample to sample; a log whose first sample gives no depth starts at the
  // surface.
  double lastDepth = 0;
  for (pugi::xml_node item = recording.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const std::string_view name = localName(item);
    if (name == "event") {
      if (std::string_view(item.attribute("name").value()) != "gaschange") continue;
      const auto at = parseMinutes(item.attribute("time").value());
      // The event is not a sample, so its error carries sample number 0.
      if (!at)
        return dive.errors.push_back(invalidValue(n, 0, "time", item.attribute("time").value()));
      const auto cylinder = changedCylinder(item, dive);
      if (!cylinder) {
        // Shows the same attribute that changedCylinder used: the position if present, otherwise
        // the packed value.
        const std::string ref = item.attribute("cylinder") ? item.attribute("cylinder").value()
                                                           : item.attribute("value").value();
        dive.errors.push_back(logError("LOG_UNKNOWN_GAS",
                                       "Dive " + std::to_string(n) + ": it switches to the gas \"" +
                                           ref.substr(0, 40) + "\", which the file does not define",
                                       {{"dive", n}, {"ref", ref.substr(0, 40)}}));
        return;
      }
      dive.switches.push_back({*at, *cylinder});
      continue;
    }
    if (name != "sample") continue;
    // Tested before the sample is read, so a dive with exactly kMaxLogSamples samples is accepted
    // and the next one is refused.
    if (dive.samples.size() >= kMaxLogSamples) {
      dive.errors.push_back(logError("LOG_TOO_MANY_SAMPLES",
                                     "Dive " + std::to_string(n) + " has more than " +
                                         std::to_string(kMaxLogSamples) +
                                         " samples, more than Vodozor replays",
                                     {{"dive", n}, {"max", static_cast<int>(kMaxLogSamples)}}));
      return;
    }
    // Sample numbers in messages start at 1, as in checkDive.
    const int s = static_cast<int>(dive.samples.size()) + 1;
    LoggedSample sample;
    const char* timeText = item.attribute("time").value();
    const auto minutes = parseMinutes(timeText);
    if (!minutes) return dive.errors.push_back(invalidValue(n, s, "time", timeText));
    sample.time = *minutes;
    // A sample without a depth keeps the one before, as the log writes only what changed.
    sample.depth = lastDepth;
    if (const auto depth = item.attribute("depth")) {
      const auto metres = parseDepth(depth.value());
      if (!metres) return dive.errors.push_back(invalidValue(n, s, "depth", depth.value()));
      sample.depth = *metres;
    }
    // Updated for samples without a depth too, so a run of them keeps the last recorded value.
    lastDepth = sample.depth;
    for (pugi::xml_attribute attribute = item.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::string_view key = attribute.name();
      if (!key.starts_with("pressure")) continue;
      // Skips the 8 letters of "pressure". What is left is the cylinder's position: "pressure1" is
      // the second cylinder, and a bare "pressure" is the first. Attributes whose suffix is not a
      // usable position are passed over.
      const std::string_view suffix = key.substr(8);
      std::size_t cylinder = 0;
      if (!suffix.empty()) {
        const auto index = parseNumber(suffix);
        if (!index || *index < 0 || *index >= kMaxCylinders) continue;
        cylinder = static_cast<std::size_t>(*index);
      }
      const auto bar = parsePressure(attribute.value());
      if (!bar) return dive.errors.push_back(invalidValue(n, s, "pressure", attribute.value()));
      // The value is parsed before this test, so unreadable text is an error even for an unlisted
      // cylinder, while a readable pressure for such a cylinder is dropped. Stored indexes
      // therefore stay inside dive.tanks.
      if (cylinder < dive.tanks.size()) sample.pressures.push_back({cylinder, *bar});
    }
    dive.samples.push_back(std::move(sample));
  }
  // The first cylinder is breathed from the start, unless a change at the very start says
  // otherwise.
  dive.firstGas = 0;
  // A change at or before the first sample sets the starting gas: with the first sample at 0:10, a
  // change at 0:00 counts and one at 5:00 does not. The change also stays in the list of switches.
  if (!dive.switches.empty() && !dive.samples.empty() &&
      dive.switches.front().time <= dive.samples.front().time) {
    dive.firstGas = dive.switches.front().gas;
  }
}

// The dives of <dives>, and of the trips inside it (a trip holds dives, never other trips).
void readDives(const pugi::xml_node& parent, DiveLog& log, bool inTrip) {
  for (pugi::xml_node item = parent.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element) continue;
    const std::string_view name = localName(item);
    // Inside a trip the flag is set, so a nested trip falls through to the next test and is
    // skipped; the recursion goes one level deep.
    if (name == "trip" && !inTrip) {
      readDives(item, log, true);
      // The dive limit may have been hit inside the trip. Without this stop, the outer loop would
      // go on and record the same error again at the next dive.
      if (!log.errors.empty()) return;
      continue;
    }
    if (name != "dive") continue;
    // Counts dives across trips and the top level together, because both append to the same log.
    if (log.dives.size() >= kMaxLogDives) {
      log.errors.push_back(
          logError("LOG_TOO_MANY_DIVES",
                   "The file holds more than " + std::to_string(kMaxLogDives) + " dives",
                   {{"max", static_cast<int>(kMaxLogDives)}}));
      return;
    }
    LoggedDive dive;
    dive.index = static_cast<int>(log.dives.size()) + 1;
    readDive(item, dive);
    // Added even when readDive recorded an error, so the numbering follows the file and the list
    // can show the failed dive.
    log.dives.push_back(std::move(dive));
  }
}

}  // namespace

void readSubsurface(const pugi::xml_node& root, DiveLog& log) {
  log.format = kLogFormatSubsurface;
  // Cut to 20 characters because the text is repeated in the error message. Format and version are
  // set before the check, so a refused log still tells what it is.
  log.version = std::string(std::string_view(root.attribute("version").value()).substr(0, 20));
  if (!supportedVersion(log.version)) {
    log.errors.push_back(
        logError("LOG_UNSUPPORTED_VERSION",
                 "Subsurface log version \"" + log.version + "\" is not one Vodozor reads (1 to 3)",
                 {{"format", kLogFormatSubsurface}, {"version", log.version}}));
    return;
  }
  // Without a <dives> element the node is empty and the loop does nothing; readDiveLog then
  // reports that the file holds no dives.
  readDives(child(root, "dives"), log, false);
}

}  // namespace vodozor::dive_log
