// `vodozor-cli replay FILE [--dive N] [--table | --list]`: a logged dive (UDDF or a Subsurface
// log) replayed through the model under the planner's default settings. Output: the replay record
// as JSON (the same record the window draws), or with --table the figures as a diver reads them,
// or with --list the dives the file holds. A file that cannot be read or replayed: one line on
// stderr, exit 2.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "vodozor/json/replay.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/replay.hpp"

namespace vodozor::cli {
namespace {

constexpr std::string_view kUsage = "Usage: vodozor-cli replay FILE [--dive N] [--table | --list]";

std::string fixed(double value, int decimals) { return formatMessageFixed(value, decimals); }

std::string pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Takes the list or the replay through its conversion to JSON. Invalid UTF-8 in the text becomes
// replacement characters, since the default handler would throw.
void printJson(const nlohmann::json& value) {
  std::cout << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// The heading prints the settings and environment it is given, so they must be the same objects
// the replay was calculated with.
void printTable(std::ostream& out, const LoggedDiveReplay& r, const PlannerSettings& s,
                const Environment& environment) {
  out << "Vodozor replay of dive " << r.dive << " (" << r.format
      << (r.dateTime.empty() ? "" : ", " + r.dateTime) << "): GF " << formatShortest(s.gfLow) << "/"
      << formatShortest(s.gfHigh) << ", " << environment.waterType << " water, altitude "
      << formatShortest(environment.altitude) << " m\n";
  out << "Runtime " << fixed(r.runtime, 1) << " min, max depth " << fixed(r.maxDepth, 1)
      << " m, average depth " << fixed(r.avgDepth, 1) << " m, deco time " << fixed(r.decoTime, 1)
      << " min\n";
  out << "CNS " << r.cnsOxygenPercent << " %, OTU " << r.otuUnits << ", max ppO2 "
      << fixed(r.maxPpo2, 2) << " bar\n";
  out << "Gradient factor: highest " << fixed(r.maxGradientFactor, 0) << " %, on surfacing "
      << fixed(r.surfacingGradientFactor, 0) << " %\n";
  if (r.ceilingViolations.empty()) {
    out << "Ceiling: never broken\n";
  } else {
    out << "CEILING BROKEN " << r.ceilingViolations.size()
        << (r.ceilingViolations.size() == 1 ? " time" : " times") << ":\n";
    // Each violation is a time span with its largest excess and its deepest ceiling. These are two
    // separate maxima and need not fall at the same moment.
    for (const CeilingViolation& v : r.ceilingViolations) {
      out << "  minute " << fixed(v.startTime, 1) << " to " << fixed(v.endTime, 1) << ": up to "
          << fixed(v.maxExcess, 1) << " m above a ceiling of up to " << fixed(v.deepestCeiling, 1)
          << " m\n";
    }
  }
  for (const GasSwitch& g : r.gasSwitches) {
    out << "Gas switch at minute " << fixed(g.time, 1) << ", " << fixed(g.depth, 1)
        << " m: " << g.fromGasName << " -> " << g.toGasName << '\n';
  }
  if (!r.tanks.empty()) {
    out << "\nTanks:\n";
    for (const ReplayTank& t : r.tanks) {
      out << "  " << pad(t.tankId, 16) << pad(t.gasName, 10);
      // Both pressures are needed for the bar figures, and the litres used are shown only along
      // with them.
      if (t.startPressure && t.endPressure) {
        out << fixed(*t.startPressure, 0) << " -> " << fixed(*t.endPressure, 0) << " bar";
        if (t.usedLitres) out << ", " << fixed(*t.usedLitres, 0) << " L used";
      } else {
        out << "no pressures logged";
      }
      out << '\n';
    }
  }
  out << "\nProfile (a line per minute):\n  " << pad("Minute", 8) << pad("Depth", 8)
      << pad("Gas", 10) << pad("Ceiling", 9) << pad("GF %", 6) << "ppO2\n";
  double nextMinute = 0;
  for (const ReplayPoint& p : r.points) {
    // Keeps the first point at or after each due minute, and the last point whatever its time.
    // Points at 0, 0.5, 1.2, 1.8 and 2 print 0, 1.2 and 2. The last point is recognised by its
    // address, so the loop variable has to stay a reference.
    if (p.time < nextMinute && &p != &r.points.back()) continue;
    // Cuts the time to its whole minute and adds one, so a point at 1.2 makes 2 the next due
    // minute. Counting from the point itself also lets the table skip over a gap in the log
    // without repeating rows.
    nextMinute = static_cast<double>(static_cast<long long>(p.time)) + 1;
    out << "  " << pad(fixed(p.time, 1), 8) << pad(fixed(p.depth, 1), 8) << pad(p.gasName, 10)
        << pad(fixed(p.ceiling, 1), 9) << pad(fixed(p.gradientFactor, 0), 6) << fixed(p.ppo2, 2)
        << (p.ceilingViolated ? "  above the ceiling" : "") << '\n';
  }
  out << "\nTissues at the end: " << (r.finalTissueState ? "carried as a previous dive" : "none")
      << '\n';
}

}  // namespace

// Checks the arguments, loads the file up to the size cap, then either lists the dives or replays
// one. The dive number defaults to 1 and has no effect on a listing.
int runReplayCommand(int argc, char** argv) {
  bool table = false;
  bool list = false;
  int dive = 1;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << '\n';
      return kExitOk;
    }
    if (arg == "--table") {
      table = true;
    } else if (arg == "--list") {
      // Without a value after it, --dive does not match here and ends up in the unexpected
      // argument branch.
      list = true;
    } else if (arg == "--dive" && i + 1 < argc) {
      const std::string number = argv[++i];
      std::size_t used = 0;
      int value = 0;
      try {
        // stoi throws when there is no number or it does not fit an int, and it stops quietly at
        // trailing characters. The count of characters used catches the second case: "3x" uses 1
        // of 2 and is refused, as is "0" for being below 1.
        value = std::stoi(number, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != number.size() || value < 1) {
        std::cerr << "vodozor-cli replay: --dive takes a dive number from 1; " << kUsage << '\n';
        return kExitUsage;
      }
      dive = value;
    } else if (!path && !arg.starts_with("--")) {
      path = argv[i];
    } else {
      std::cerr << "vodozor-cli replay: unexpected argument '" << arg << "'; " << kUsage << '\n';
      return kExitUsage;
    }
  }
  // A path is required, as this command does not read standard input, and the two output modes
  // exclude each other.
  if (!path || (table && list)) {
    std::cerr << "vodozor-cli replay: " << kUsage << '\n';
    return kExitUsage;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << "vodozor-cli replay: cannot read " << path << '\n';
    return kExitUsage;
  }
  // One byte past the cap is enough for the engine to refuse the file as too large.
  std::string text(kMaxLogBytes + 1, '\0');
  // A file shorter than the buffer sets the stream's fail state, which is expected here. The byte
  // count from gcount() then decides the length: a file of 10 bytes leaves a text of 10.
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));

  // Prints only the first error and returns the exit code, so callers can return its result
  // directly. The list must not be empty, because front() needs an element.
  const auto fail = [](const std::vector<PlanMessage>& errors) {
    const PlanMessage& first = errors.front();
    std::cerr << "vodozor-cli replay: " << first.message << " [" << first.code << "]\n";
    return kExitUsage;
  };
  if (list) {
    const LoggedDiveList dives = listLoggedDives(text);
    if (!dives.isValid) return fail(dives.errors);
    printJson(dives);
    return kExitOk;
  }
  // Default-constructed and passed to both the replay and the table, so the printed heading
  // matches the calculation.
  const PlannerSettings settings;
  const Environment environment;
  const LoggedDiveReplay replay = replayLoggedDive(text, dive, settings, environment);
  if (!replay.isValid) return fail(replay.errors);
  if (table) {
    printTable(std::cout, replay, settings, environment);
  } else {
    printJson(replay);
  }
  return kExitOk;
}

}  // namespace vodozor::cli
