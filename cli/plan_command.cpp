// `vodozor-cli plan [--table] [--contingencies] [file]`: plans one dive.
// Input: one DivePlanInput as JSON (engine field names; tanks carry their gas objects), or a plan
// file exported by the planner (".vodozor.json", see vodozor/plan_file.hpp), from the file or
// stdin. Output: the complete DivePlanResult as JSON (a rebreather plan with bailout enabled and
// bailout tanks carries its bailoutResult, as on the planner screen), or with --table the schedule
// as a diver reads it, or with --contingencies the comparison of the plan with its contingency
// variants and each variant's stops. An input that is not JSON, not a plan input or a plan file
// of another format or version: one line on stderr, exit 2. A plan the engine refuses (isValid
// false) is still printed, exit 0.
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "contingency_table.hpp"
#include "vodozor/contingencies.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/plan_file.hpp"

namespace vodozor::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: vodozor-cli plan [--table | --contingencies] [input.json | plan.vodozor.json]";

std::string fixed(double value, int decimals) { return formatMessageFixed(value, decimals); }
std::string num(double value) { return formatShortest(value); }

// Pads on the right up to the width. Longer text is kept whole and followed by one space, so a
// long tank name pushes its row to the right but is not cut.
std::string pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Only the types with an underscore need rewording; any other type is printed as the engine names
// it.
std::string phaseLabel(const std::string& type) {
  if (type == "deco_stop") return "deco stop";
  if (type == "safety_stop") return "safety stop";
  if (type == "gas_switch") return "gas switch";
  return type;
}

// An empty list prints nothing, not even the title, so callers can pass their lists without
// checking them first.
void printMessages(std::ostream& out, const char* title, const std::vector<PlanMessage>& list) {
  if (list.empty()) return;
  out << '\n' << title << ":\n";
  for (const auto& message : list) {
    out << "  [" << message.code << "] " << message.message;
    if (message.details) out << " - " << *message.details;
    out << '\n';
  }
}

void printBailout(std::ostream& out, const BailoutResult& bailout) {
  out << "  " << bailout.status << ", surfacing after " << bailout.totalBailoutRuntime
      << " min, decompression " << num(bailout.totalBailoutDecoTime) << " min"
      << (bailout.isAdequate ? "" : " - NOT ENOUGH BAILOUT GAS") << '\n';
  for (const auto& requirement : bailout.gasRequirements) {
    // The available litres are rounded to a whole number before formatting, while the needed
    // litres are printed as they come. The adequacy flag is taken from the engine, not worked out
    // again from the two printed figures.
    out << "  " << pad(requirement.tankName + " (" + requirement.gasName + ")", 30) << "needs "
        << requirement.litersNeeded << " of " << num(roundHalfUp(requirement.litersAvailable))
        << " usable L" << (requirement.isAdequate ? "" : "  NOT ENOUGH") << '\n';
  }
  for (const auto& message : bailout.warnings) {
    out << "  [" << message.code << "] " << message.message;
    if (message.details) out << " - " << *message.details;
    out << '\n';
  }
}

// Writes the plan from top to bottom: heading, verdict, messages, schedule, stops, switches,
// totals, gas use, emergency and bailout. The heading takes its settings from the input and its
// figures from the result, so both must belong to the same calculation. Sections without data are
// skipped together with their titles.
void printTable(std::ostream& out, const DivePlanInput& input, const DivePlanResult& plan) {
  const PlannerSettings& s = input.diverProfile;
  out << "Vodozor dive plan: max depth " << num(plan.maxDepth) << " m, bottom time "
      << num(plan.totalBottomTime) << " min, GF " << num(s.gfLow) << "/" << num(s.gfHigh) << ", "
      << input.environment.waterType << " water, altitude " << num(input.environment.altitude)
      << " m\n";
  out << (plan.isValid ? "Plan is valid.\n" : "PLAN IS NOT VALID - DO NOT DIVE IT.\n");
  out << "Verdict: " << plan.verdict.level;
  if (!plan.verdict.reasons.empty()) {
    // Only the first reason is spelled out and the others are counted, so three reasons end in
    // "(+2 more)". The check for an empty list guards both front() and the unsigned subtraction
    // below.
    const VerdictReason& worst = plan.verdict.reasons.front();
    out << " - " << worst.message << " [" << worst.code << "]";
    if (plan.verdict.reasons.size() > 1) {
      out << " (+" << plan.verdict.reasons.size() - 1 << " more)";
    }
  }
  out << '\n';
  printMessages(out, "Errors", plan.errors);
  printMessages(out, "Warnings", plan.warnings);
  // Without segments there is no schedule to show, so the output ends after the verdict and the
  // messages, and the totals are not printed.
  if (plan.segments.empty()) return;

  out << "\nSchedule:\n  " << pad("Phase", 13) << pad("Depth (m)", 13) << pad("Time", 7)
      << pad("Run time", 10) << pad("ppO2", 6) << "Gas\n";
  for (const auto& segment : plan.segments) {
    // A level segment shows one depth, such as "18", and one that changes depth shows both ends,
    // such as "18 -> 6".
    const std::string depth = segment.startDepth == segment.endDepth
                                  ? num(segment.startDepth)
                                  : num(segment.startDepth) + " -> " + num(segment.endDepth);
    std::string gas = segment.gasName;
    // A gas switch row names both gases, with "?" standing in when the segment has no target gas.
    if (segment.type == "gas_switch") gas += " -> " + segment.toGasName.value_or("?");
    // Time is the length of the segment and run time is the moment it ends: a segment from minute
    // 20 to minute 25 shows 5 and 25.
    out << "  " << pad(phaseLabel(segment.type), 13) << pad(depth, 13)
        << pad(num(segment.endTime - segment.startTime), 7) << pad(num(segment.endTime), 10)
        << pad(fixed(segment.ppo2, 2), 6) << gas << '\n';
  }
  if (!plan.decoStops.empty()) {
    out << "\nDecompression stops:\n  " << pad("Depth (m)", 11) << pad("Stop (min)", 12)
        << pad("Arrive", 8) << "Gas\n";
    for (const auto& stop : plan.decoStops) {
      out << "  " << pad(num(stop.depth), 11) << pad(num(stop.duration), 12)
          << pad(num(stop.runTime), 8) << stop.gasName << '\n';
    }
  }
  if (!plan.gasSwitches.empty()) {
    out << "\nGas switches:\n";
    for (const auto& change : plan.gasSwitches) {
      out << "  at " << num(change.depth) << " m, run time " << num(change.time) << ": "
          << change.fromGasName << " -> " << change.toGasName << '\n';
    }
  }
  out << "\nTotals:\n  run time " << plan.totalRuntime << " min, deco time "
      << num(plan.totalDecoTime) << " min (with gas switches), stop time " << num(plan.decoStopTime)
      << " min, average depth " << plan.avgDepth << " m\n"
      << "  CNS " << plan.cnsOxygenPercent << " %, OTU " << plan.otuUnits;
  // Either residual figure above zero is enough to add the totals that include the previous dive.
  // With both at zero the line carries this dive's figures alone.
  if (plan.residualCnsPercent > 0 || plan.residualOtu > 0) {
    out << " (this dive; with the previous dive CNS " << plan.totalCnsPercent << " %, OTU "
        << plan.totalOtu << ")";
  }
  out << ", max ppO2 " << fixed(plan.maxPpo2, 2) << " bar (bottom " << fixed(plan.maxBottomPpo2, 2)
      << ", deco " << fixed(plan.maxDecoPpo2, 2) << "), max END " << plan.maxEnd
      << " m, max gas density " << fixed(plan.maxGasDensity, 2) << " g/L\n";
  if (!plan.tankConsumption.empty()) {
    out << "\nGas use (litres at the surface):\n  " << pad("Tank", 22) << pad("Gas", 10)
        << pad("Used", 8) << pad("Content", 9) << pad("Left", 8) << pad("Reserve", 9)
        << pad("Usable used", 13) << pad("Left %", 8) << "Above reserve\n";
    // The widths here repeat those of the header above, so a column has to be changed in both
    // places. The last column is not padded because only the reserve warning can follow it.
    for (const auto& usage : plan.tankConsumption) {
      out << "  " << pad(usage.tankName, 22) << pad(usage.gasName, 10)
          << pad(std::to_string(usage.gasUsed), 8) << pad(std::to_string(usage.gasAvailable), 9)
          << pad(num(std::round(usage.remaining)), 8) << pad(std::to_string(usage.reserveGas), 9)
          << pad(std::to_string(usage.percentUsed) + " %", 13)
          << pad(std::to_string(usage.percentRemaining) + " %", 8) << usage.remainingAboveReserve
          << (usage.isAdequate ? "" : "  RESERVE BROKEN") << '\n';
    }
    out << "  total " << plan.totalGasUsed << " L\n";
  }
  // The analysis may be absent or present but switched off, and both cases skip the section.
  // Testing for presence first makes the dereference valid.
  if (plan.emergencyAnalysis && plan.emergencyAnalysis->isEnabled) {
    const EmergencyAnalysis& e = *plan.emergencyAnalysis;
    out << "\nBuddy out of gas at the end of the bottom time: " << e.status << ", "
        << e.totalGasNeeded << " L extra over " << e.emergencyAscentTime
        << " min on shared bottom gas, whole ascent " << e.ascentTime << " min"
        << (e.isAdequate ? "" : " - NOT ENOUGH GAS") << '\n';
    if (e.turnPressure) {
      out << "  turn pressure " << *e.turnPressure << " bar";
      // The pressure is still printed when it cannot be reached, with the reason after it, so the
      // number must not be read without that note.
      if (!e.turnPressureReachable) out << " - not reachable: at or above the fill pressure";
      out << '\n';
    }
    for (const auto& tank : e.tankStatus) {
      out << "  " << pad(tank.tankName, 22) << "needs " << tank.totalNeeded << " of "
          << tank.available << " L, " << tank.status << '\n';
    }
  }
  if (plan.bailoutResult) {
    out << "\nBailout from " << num(plan.maxDepth) << " m at the end of the bottom time:\n";
    printBailout(out, *plan.bailoutResult);
  }
}

}  // namespace

// Reads the arguments, then the whole input, then checks it in two stages: first as JSON, then as
// a plan. Each failure returns before anything reaches standard output, so a script sees either a
// result or an error line.
int runPlanCommand(int argc, char** argv) {
  bool table = false;
  bool contingencies = false;
  const char* path = nullptr;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Help ends the command at once, without reading any input. Arguments are handled in order, so
    // an unexpected one placed before it is reported instead.
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << '\n';
      return kExitOk;
    }
    if (arg == "--table") {
      table = true;
    } else if (arg == "--contingencies") {
      contingencies = true;
    } else if (!path && !arg.starts_with("--")) {
      // Only the first argument without a leading "--" becomes the path; a second one falls
      // through to the error below. The pointer from argv is kept because it outlives the loop and
      // is null-terminated, as opening the file needs.
      path = argv[i];
    } else {
      std::cerr << "vodozor-cli plan: unexpected argument '" << arg << "'; " << kUsage << '\n';
      return kExitUsage;
    }
  }
  std::string text;
  if (path) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::cerr << "vodozor-cli plan: cannot read " << path << '\n';
      return kExitUsage;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } else {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  // The last argument turns parse exceptions off, so malformed text comes back as a discarded
  // value, which the next line tests for.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    std::cerr << "vodozor-cli plan: the input is not valid JSON\n";
    return kExitUsage;
  }
  const PlanFileRead read = readPlanInput(document);
  if (!read.input) {
    std::cerr << "vodozor-cli plan: " << read.error << '\n';
    return kExitUsage;
  }
  const DivePlanInput& input = *read.input;
  // This mode is checked first and returns before the ordinary calculation, so it takes precedence
  // when --table is given as well.
  if (contingencies) {
    // The temporary result lives until the end of this statement, long enough for the printer to
    // use it by reference.
    printContingencyTable(std::cout, calculateContingencies(input));
    return kExitOk;
  }
  const DivePlanResult result = calculatePlanWithBailout(input);
  if (table) {
    printTable(std::cout, input, result);
  } else {
    // Bytes that are not valid UTF-8, for instance in a tank name, are written as replacement
    // characters; the default handler would throw here instead.
    std::cout << nlohmann::json(result).dump(2, ' ', false,
                                             nlohmann::json::error_handler_t::replace)
              << '\n';
  }
  return kExitOk;
}

}  // namespace vodozor::cli
