/*
 * Prints the base plan and its variants as aligned text, in two passes over the same row list. The
 * first pass gives a row of figures with its tanks and error messages beneath, the second a line
 * of stops, gas switches and surfacing time. In both, an empty segment list marks a variant with
 * no schedule, so its figures are left out. Cells and header go through one padding helper, and
 * their widths have to match.
 */
#include "contingency_table.hpp"

#include <string>
#include <vector>

#include "vodozor/numeric.hpp"

namespace vodozor::cli {
namespace {

std::string num(double value) { return formatShortest(value); }

// Text that fills or exceeds the width still gets one space, so neighbouring columns do not run
// together: "100.25 m" in a width of 8 comes out 9 characters long and shifts the rest of its row.
std::string pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string label(const ContingencyVariant& variant) {
  if (variant.kind == contingency::kPlan) return "Plan";
  if (variant.kind == contingency::kLostGas) {
    // The gas name wins, then the tank name, then the bare word "gas" when the variant carries
    // neither.
    return "Lost " + variant.lostGasName.value_or(variant.lostTankName.value_or("gas"));
  }
  if (variant.kind == contingency::kHalfTime) return "Half time";
  if (variant.kind == contingency::kDeeper) return "Deeper";
  if (variant.kind == contingency::kLonger) return "Longer";
  if (variant.kind == contingency::kDeeperLonger) return "Deeper and longer";
  return variant.kind;
}

void printRow(std::ostream& out, const ContingencyVariant& variant) {
  const ContingencySummary& s = variant.summary;
  out << "  " << pad(label(variant), 20) << pad(num(variant.maxDepth) + " m", 8)
      << pad(num(variant.bottomTime) + " min", 10);
  if (variant.result.segments.empty()) {
    out << "NOT PLANNABLE\n";
  } else {
    out << pad(std::to_string(s.totalRuntime), 6) << pad(num(s.totalDecoTime), 6)
        << pad(s.firstStopDepth > 0 ? num(s.firstStopDepth) + " m" : "-", 7)
        << pad(std::to_string(s.cnsOxygenPercent) + " %", 6) << pad(std::to_string(s.otuUnits), 5);
    if (s.bailoutRuntime) {
      // An absent adequacy flag counts as not adequate, so the warning is shown.
      out << "bailout " << *s.bailoutRuntime << " min"
          << (s.bailoutIsAdequate.value_or(false) ? "" : " NOT ENOUGH GAS");
    }
    out << (s.isValid ? "" : "  NOT VALID") << '\n';
    for (const ContingencyGas& gas : s.gas) {
      out << "      " << pad(gas.tankName + " (" + gas.gasName + ")", 30) << gas.gasUsed << " of "
          << gas.gasAvailable << " L" << (gas.isAdequate ? "" : "  RESERVE BROKEN") << '\n';
    }
  }
  // Errors come after both branches, so a variant without a schedule still shows its messages.
  for (const PlanMessage& message : variant.result.errors) {
    out << "      [" << message.code << "] " << message.message;
    if (message.details) out << " - " << *message.details;
    out << '\n';
  }
}

void printStops(std::ostream& out, const ContingencyVariant& variant) {
  out << "  " << label(variant) << " (" << num(variant.maxDepth) << " m, "
      << num(variant.bottomTime) << " min): ";
  if (variant.result.segments.empty()) {
    out << "not plannable\n";
    return;
  }
  if (variant.result.decoStops.empty()) {
    out << "no stops";
  } else {
    bool first = true;
    for (const DecoStop& stop : variant.result.decoStops) {
      out << (first ? "" : ", ") << num(stop.depth) << " m " << num(stop.duration) << " min";
      first = false;
    }
  }
  for (const GasSwitch& change : variant.result.gasSwitches) {
    out << "; " << change.toGasName << " at " << num(change.depth) << " m";
  }
  out << "; surface at " << variant.result.totalRuntime << " min\n";
}

}  // namespace

void printContingencyTable(std::ostream& out, const ContingencyResult& contingencies) {
  // Pointers avoid copying whole results and stay valid because the caller's object outlives this
  // call. The base plan goes first in both passes.
  std::vector<const ContingencyVariant*> rows{&contingencies.plan};
  for (const ContingencyVariant& variant : contingencies.variants) rows.push_back(&variant);

  out << "Contingencies (each variant planned in full):\n  " << pad("Variant", 20)
      << pad("Depth", 8) << pad("Bottom", 10) << pad("Run", 6) << pad("Deco", 6) << pad("Stop 1", 7)
      << pad("CNS", 6) << pad("OTU", 5) << '\n';
  for (const ContingencyVariant* variant : rows) printRow(out, *variant);
  out << "\nStops (wet notes):\n";
  for (const ContingencyVariant* variant : rows) printStops(out, *variant);
}

}  // namespace vodozor::cli
