// UDDF 3.0 to 3.2: gas mixes under gasdefinitions, dives under profiledata/repetitiongroup, each
// with its tank data and its waypoints. SI units: seconds, metres, pascal, cubic metres; gas
// fractions from 0 to 1.
#include <map>
#include <string>
#include <utility>

#include "readers.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor::dive_log {
namespace {

constexpr double kPascalPerBar = 100000;

// A patch part must follow a dot, so "3.2.1" passes while "3.20" is refused.
bool supportedVersion(std::string_view version) {
  return version == "3.0" || version == "3.1" || version == "3.2" || version.starts_with("3.0.") ||
         version.starts_with("3.1.") || version.starts_with("3.2.");
}

// byId holds positions in gases, so gases may grow at the end but must not be reordered. A mix
// without an id has no entry in byId, and no ref can reach it.
struct Mixes {
  std::vector<LoggedGas> gases;
  std::map<std::string, std::size_t, std::less<>> byId;
  std::string problem;  // the first mix whose fractions are not numbers
};

// A mix with an unreadable fraction is left out and the loop goes on, but problem is then set, and
// readUddf reads no dive at all in that case.
Mixes readMixes(const pugi::xml_node& root) {
  Mixes mixes;
  const pugi::xml_node definitions = child(root, "gasdefinitions");
  for (pugi::xml_node mix = definitions.first_child(); mix; mix = mix.next_sibling()) {
    if (mix.type() != pugi::node_element || localName(mix) != "mix") continue;
    LoggedGas gas;
    gas.id = mix.attribute("id").value();
    const auto fraction = [&](const char* name, double fallback) -> std::optional<double> {
      const pugi::xml_node element = child(mix, name);
      if (!element) return fallback;
      const auto value = parseNumber(textOf(element));
      if (!value) return std::nullopt;
      return *value * 100;
    };
    const auto o2 = fraction("o2", 0.21);
    const auto he = fraction("he", 0);
    if (!o2 || !he) {
      // The "?" stands in for a missing id, because readUddf takes an empty problem to mean that
      // all mixes were read.
      if (mixes.problem.empty()) mixes.problem = gas.id.empty() ? "?" : gas.id;
      continue;
    }
    gas.o2 = roundDisplayFixed(*o2, 6);  // 0.32 x 100 is 32.00000000000001
    gas.he = roundDisplayFixed(*he, 6);
    const std::string_view name = textOf(child(mix, "name"));
    // The rounding has to come first: gasMixName prints the percentages it is given and compares
    // them exactly with 21 and 100. A fraction of 0.32 becomes 32 and then "EAN32".
    gas.name = name.empty() ? gasMixName(gas.o2, gas.he) : std::string(name.substr(0, 60));
    // The size before the push is the position this gas is about to get. When an id occurs twice,
    // emplace keeps the first mix, and the later one stays in gases without being reachable by id.
    if (!gas.id.empty()) mixes.byId.emplace(gas.id, mixes.gases.size());
    mixes.gases.push_back(std::move(gas));
  }
  return mixes;
}

// A gas of the dive: the mix of that id, added to the dive's own list when first used.
std::optional<std::size_t> useMix(const Mixes& mixes, std::string_view id, LoggedDive& dive,
                                  std::map<std::string, std::size_t, std::less<>>& used) {
  // The map used remembers where each id went in dive.gases, so a mix named by several tanks and
  // switches is listed once and they all share its index.
  const auto known = used.find(id);
  if (known != used.end()) return known->second;
  const auto found = mixes.byId.find(id);
  // Nothing has been added to the dive at this point. The callers differ on this result: a tank
  // link is passed over, a switchmix ends the reading of the dive.
  if (found == mixes.byId.end()) return std::nullopt;
  used.emplace(std::string(id), dive.gases.size());
  dive.gases.push_back(mixes.gases[found->second]);
  return dive.gases.size() - 1;
}

void unknownGas(LoggedDive& dive, std::string_view ref) {
  // The ref comes straight from the file and can have any length, so the message and its data
  // carry at most 40 bytes of it.
  const std::string shown(ref.substr(0, 40));
  dive.errors.push_back(logError("LOG_UNKNOWN_GAS",
                                 "Dive " + std::to_string(dive.index) +
                                     ": it switches to the gas \"" + shown +
                                     "\", which the file does not define",
                                 {{"dive", dive.index}, {"ref", shown}}));
}

// Reads the tanks, then the waypoints, then settles the first gas. Tanks must come first, because
// tankpressure readings are resolved through tanksById and the number of tanks. On an error the
// function records it in the dive and returns at once. What was read so far stays, and readUddf
// still adds the dive to the log.
void readDive(const pugi::xml_node& element, const Mixes& mixes, LoggedDive& dive) {
  const int n = dive.index;
  std::map<std::string, std::size_t, std::less<>> usedMixes;
  const pugi::xml_node before = child(element, "informationbeforedive");
  dive.dateTime = std::string(textOf(child(before, "datetime")).substr(0, 40));

  std::map<std::string, std::size_t, std::less<>> tanksById;
  for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling()) {
    if (item.type() != pugi::node_element || localName(item) != "tankdata") continue;
    LoggedTank tank;
    tank.id = item.attribute("id").value();
    if (tank.id.empty()) tank.id = "tank-" + std::to_string(dive.tanks.size() + 1);
    for (pugi::xml_node link = item.first_child(); link; link = link.next_sibling()) {
      if (link.type() != pugi::node_element || localName(link) != "link") continue;
      // The first link that names a known mix gives the tank its gas; links to anything else are
      // skipped. The mix joins the dive's gases even if no waypoint ever switches to it.
      if (const auto gas = useMix(mixes, link.attribute("ref").value(), dive, usedMixes)) {
        tank.gas = gas;
        break;
      }
    }
    // An absent element counts as success and leaves the optional as it was. Text that is no
    // number records an error and returns false.
    const auto measure = [&](const char* name, const char* field, double scale,
                             std::optional<double>& into) -> bool {
      const pugi::xml_node value = child(item, name);
      if (!value) return true;
      const auto number = parseNumber(textOf(value));
      if (!number) {
        dive.errors.push_back(invalidValue(n, 0, field, textOf(value)));
        return false;
      }
      into = *number * scale;
      return true;
    };
    // The factors turn cubic metres into litres and pascal into bar: 0.012 becomes 12 litres,
    // 20000000 becomes 200 bar. The chain stops at the first failure, so a tank adds at most one
    // error.
    if (!measure("tankvolume", "volume", 1000, tank.volume) ||
        !measure("tankpressurebegin", "pressure", 1 / kPascalPerBar, tank.startPressure) ||
        !measure("tankpressureend", "pressure", 1 / kPascalPerBar, tank.endPressure)) {
      return;
    }
    // Must run before the move, which may empty tank.id, and before the push, while the size still
    // equals this tank's index. A repeated id keeps pointing to the first tank that had it.
    tanksById.emplace(tank.id, dive.tanks.size());
    dive.tanks.push_back(std::move(tank));
  }

  std::optional<std::size_t> startGas;
  const pugi::xml_node samples = child(element, "samples");
  for (pugi::xml_node point = samples.first_child(); point; point = point.next_sibling()) {
    if (point.type() != pugi::node_element || localName(point) != "waypoint") continue;
    // Tested before the waypoint is read, so exactly kMaxLogSamples are accepted and the next one
    // raises the error.
    if (dive.samples.size() >= kMaxLogSamples) {
      dive.errors.push_back(logError("LOG_TOO_MANY_SAMPLES",
                                     "Dive " + std::to_string(n) + " has more than " +
                                         std::to_string(kMaxLogSamples) +
                                         " samples, more than Vodozor replays",
                                     {{"dive", n}, {"max", static_cast<int>(kMaxLogSamples)}}));
      return;
    }
    // Samples are numbered from 1 in error messages, while the 0 passed for tank values belongs to
    // no sample.
    const int s = static_cast<int>(dive.samples.size()) + 1;
    LoggedSample sample;
    const pugi::xml_node time = child(point, "divetime");
    const auto seconds = parseNumber(textOf(time));
    // push_back returns void, so this records the error and leaves the function in one statement.
    if (!seconds) return dive.errors.push_back(invalidValue(n, s, "time", textOf(time)));
    // The log keeps minutes: a divetime of 90 seconds becomes 1.5.
    sample.time = *seconds / 60;
    const pugi::xml_node depth = child(point, "depth");
    const auto metres = parseNumber(textOf(depth));
    if (!metres) return dive.errors.push_back(invalidValue(n, s, "depth", textOf(depth)));
    sample.depth = *metres;
    for (pugi::xml_node item = point.first_child(); item; item = item.next_sibling()) {
      if (item.type() != pugi::node_element) continue;
      const std::string_view name = localName(item);
      if (name == "switchmix") {
        const std::string_view ref = item.attribute("ref").value();
        const auto gas = useMix(mixes, ref, dive, usedMixes);
        if (!gas) return unknownGas(dive, ref);
        // The sample is pushed after its items are read, so the list is still empty throughout the
        // first waypoint. The first switchmix there names the starting gas; a second one in the
        // same waypoint is stored as an ordinary switch at that time.
        if (dive.samples.empty() && !startGas) {
          startGas = gas;
        } else {
          dive.switches.push_back({sample.time, *gas});
        }
      } else if (name == "tankpressure") {
        const auto pascal = parseNumber(textOf(item));
        if (!pascal) return dive.errors.push_back(invalidValue(n, s, "pressure", textOf(item)));
        const std::string_view ref = item.attribute("ref").value();
        std::optional<std::size_t> tank;
        // Tank ids are never empty here, so an empty ref cannot match the map. It is taken to mean
        // the sole tank if there is just one. A ref that is given but unknown is not guessed at.
        if (const auto found = tanksById.find(ref); found != tanksById.end()) {
          tank = found->second;
        } else if (ref.empty() && dive.tanks.size() == 1) {
          tank = 0;
        }
        // Without a tank the reading is dropped and the sample itself is kept.
        if (tank) sample.pressures.push_back({*tank, *pascal / kPascalPerBar});
      }
    }
    dive.samples.push_back(std::move(sample));
  }
  if (startGas) {
    dive.firstGas = *startGas;
  } else {
    // Without a switch at the start: the first tank's gas, else the first mix of the file.
    for (const LoggedTank& tank : dive.tanks) {
      if (tank.gas) {
        dive.firstGas = *tank.gas;
        return;
      }
    }
    // The file's first mix is added only while the dive's own list is empty, which is what makes
    // its index 0.
    if (dive.gases.empty() && !mixes.gases.empty()) {
      dive.gases.push_back(mixes.gases.front());
      dive.firstGas = 0;
    }
  }
}

}  // namespace

// A bad version or mix is an error of the log and stops before any dive is read. An error inside a
// dive stays with that dive, and the dives after it are still read.
void readUddf(const pugi::xml_node& root, DiveLog& log) {
  log.format = kLogFormatUddf;
  log.version = std::string(std::string_view(root.attribute("version").value()).substr(0, 20));
  if (!supportedVersion(log.version)) {
    log.errors.push_back(
        logError("LOG_UNSUPPORTED_VERSION",
                 "UDDF version \"" + log.version + "\" is not one Vodozor reads (3.0 to 3.2)",
                 {{"format", kLogFormatUddf}, {"version", log.version}}));
    return;
  }
  const Mixes mixes = readMixes(root);
  if (!mixes.problem.empty()) {
    // Dive 0 and sample 0, since mixes belong to the whole file and real numbering starts at 1.
    log.errors.push_back(invalidValue(0, 0, "gas", mixes.problem));
    return;
  }
  const pugi::xml_node profiles = child(root, "profiledata");
  for (pugi::xml_node group = profiles.first_child(); group; group = group.next_sibling()) {
    if (group.type() != pugi::node_element || localName(group) != "repetitiongroup") continue;
    for (pugi::xml_node element = group.first_child(); element; element = element.next_sibling()) {
      if (element.type() != pugi::node_element || localName(element) != "dive") continue;
      // Dives read before the limit was reached stay in the log beside the error.
      if (log.dives.size() >= kMaxLogDives) {
        log.errors.push_back(
            logError("LOG_TOO_MANY_DIVES",
                     "The file holds more than " + std::to_string(kMaxLogDives) + " dives",
                     {{"max", static_cast<int>(kMaxLogDives)}}));
        return;
      }
      LoggedDive dive;
      // Numbering runs on across repetition groups. It must be set before readDive, whose messages
      // quote it.
      dive.index = static_cast<int>(log.dives.size()) + 1;
      readDive(element, mixes, dive);
      log.dives.push_back(std::move(dive));
    }
  }
}

}  // namespace vodozor::dive_log
