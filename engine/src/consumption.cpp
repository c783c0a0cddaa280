/*
 * Books breathed gas against tanks and then reports what is left in them. A TankLedger keeps one
 * booked amount per tank, matched by index, and spreads each demand over the tanks holding that
 * mix. Once bookings are done, summarizeTankUsage merges the bottom-gas tanks into one entry and
 * lists the others singly, adding an error wherever the reserve is touched. Sums and adequacy
 * checks use unrounded litres; rounding mostly waits for the reported fields.
 */
#include "vodozor/consumption.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "plan_support.hpp"

namespace vodozor {
namespace {

// Litres at surface pressure, taken as volume times bar: 12 L at 200 bar holds 2400 L.
double content(const Tank& tank) { return tank.volume * tank.startPressure; }
double reserve(const Tank& tank) { return tank.volume * tank.reservePressure; }

PlanMessage insufficientGas(const std::string& tankName, double missing, double reserveLitres) {
  const int missingLitres = plan::toWhole(missing);
  const int reserve = plan::toWhole(reserveLitres);
  return plan::makeError(
      "INSUFFICIENT_GAS", "Insufficient gas in " + tankName,
      "Missing " + std::to_string(missingLitres) + "L (reserve: " + std::to_string(reserve) + "L)",
      {{"tankName", tankName}, {"missing", missingLitres}, {"reserve", reserve}});
}

// Percentage of usable gas; a tank whose reserve swallows its whole content counts as fully used.
double percentOfUsable(double used, double usable) {
  return usable > 0 ? used / usable * 100 : 100;
}

}  // namespace

// Both figures stop at zero for an overdrawn tank, whereas the remaining field set by the callers
// can go negative.
void fillRemainingFigures(TankUsage& usage, double content, double remaining, double reserve) {
  usage.percentRemaining =
      content > 0 && remaining > 0 ? plan::toWhole(remaining / content * 100) : 0;
  usage.remainingAboveReserve = plan::toWhole(std::max(0.0, remaining - reserve));
}

// Uses a fixed 1 bar per 10 m plus 1 bar at the surface, independent of any Environment. At 20
// L/min, 10 minutes at 30 m takes 800 L.
double gasVolumeUsed(double sac, double minutes, double depth) {
  return sac * minutes * (depth / 10 + 1);
}

TankLedger::TankLedger(const std::vector<Tank>& tanks)
    : tanks_(tanks), booked_(tanks.size(), 0.0) {}

TankLedger::TankLedger(const std::vector<Tank>& tanks, std::vector<double> booked)
    : tanks_(tanks), booked_(std::move(booked)) {
  // The index is the only link between bookings and tanks, so a list of the wrong length is
  // discarded and every tank starts at zero.
  if (booked_.size() != tanks_.size()) booked_.assign(tanks_.size(), 0.0);
}

void TankLedger::allocateTankConsumption(const GasMix& gas, double litres) {
  std::vector<std::size_t> group;
  for (std::size_t i = 0; i < tanks_.size(); ++i) {
    // Mixes match only on exactly equal percentages; the gas name and the bottom-gas flag play no
    // part.
    if (tanks_[i].gas.o2 == gas.o2 && tanks_[i].gas.he == gas.he) group.push_back(i);
  }
  // With no tank of this mix, the demand is booked nowhere and will not appear in the report.
  if (group.empty()) return;
  if (group.size() == 1) {
    booked_[group.front()] += litres;
    return;
  }
  double remainingSum = 0;
  std::vector<double> remaining;
  for (std::size_t i : group) {
    // An overdrawn tank counts as empty; a negative share here would reduce its booking and
    // overload the others.
    remaining.push_back(std::max(0.0, content(tanks_[i]) - booked_[i]));
    remainingSum += remaining.back();
  }
  // With every matching tank empty, the first takes the whole demand. This avoids dividing by zero
  // and keeps the shortfall visible in the report.
  if (remainingSum <= 0) {
    booked_[group.front()] += litres;
    return;
  }
  for (std::size_t k = 0; k < group.size(); ++k) {
    // Shares follow what each tank has left: 600 L over tanks holding 2400 and 1200 L splits into
    // 400 and 200. Nothing caps the demand, so bookings may exceed content.
    booked_[group[k]] += litres * remaining[k] / remainingSum;
  }
}

std::string bottomTanksName(const std::vector<Tank>& bottomTanks, bool keepCustomName) {
  if (bottomTanks.empty()) return "Back Gas";
  const Tank& first = bottomTanks.front();
  const std::size_t n = bottomTanks.size();
  // The rfind test is a prefix check. A name already starting with "Back Gas" falls back to the
  // plain base, so an earlier size suffix is not repeated.
  const bool custom = keepCustomName && !first.name.empty() && first.name.rfind("Back Gas", 0) != 0;
  const std::string base = custom ? first.name : "Back Gas";
  if (n == 1) return base;
  // The size shown is the first tank's, as in "Back Gas (2×12L)", even if the volumes differ.
  return base + " (" + std::to_string(n) + "\u00d7" + formatShortest(first.volume) + "L)";
}

TankUsageReport summarizeTankUsage(const TankLedger& ledger) {
  const auto& tanks = ledger.tanks();
  const auto& booked = ledger.booked();
  TankUsageReport report;
  double totalUnrounded = 0;

  std::vector<Tank> bottomTanks;
  double used = 0, available = 0, reserved = 0;
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    // Grouping goes by the flag alone, so flagged tanks are pooled even when their mixes differ;
    // the gas name comes from the first.
    if (!tanks[i].gas.isBottomGas) continue;
    bottomTanks.push_back(tanks[i]);
    used += booked[i];
    available += content(tanks[i]);
    reserved += reserve(tanks[i]);
  }
  if (!bottomTanks.empty()) {
    const double remaining = available - used;
    TankUsage usage;
    usage.tankId = kBottomGasCombinedId;
    usage.tankName = bottomTanksName(bottomTanks, true);
    usage.gasName = bottomTanks.front().gas.name;
    usage.gasUsed = plan::toWhole(used);
    usage.gasAvailable = plan::toWhole(available);
    usage.remaining = plan::toWhole(remaining);
    // Percent used is measured against gas above the reserve, percent remaining against the full
    // content, so they need not add up to 100. Using 1200 of 2400 L with a 600 L reserve is 66.7%
    // used and 50% remaining. Values above 100 mean the reserve has been entered.
    usage.percentUsed = plan::toWhole(percentOfUsable(used, available - reserved));
    usage.isAdequate = remaining >= reserved;
    usage.reserveGas = plan::toWhole(reserved);
    fillRemainingFigures(usage, available, remaining, reserved);
    if (!usage.isAdequate) {
      report.errors.push_back(
          insufficientGas(usage.tankName, std::abs(remaining - reserved), reserved));
    }
    totalUnrounded += used;
    report.usage.push_back(std::move(usage));
  }

  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    if (!tanks[i].gas.isBottomGas) others.push_back(i);
  }
  // Leanest mix first; the stable sort keeps tanks with equal oxygen in their given order.
  std::stable_sort(others.begin(), others.end(),
                   [&](std::size_t a, std::size_t b) { return tanks[a].gas.o2 < tanks[b].gas.o2; });
  for (std::size_t i : others) {
    const Tank& tank = tanks[i];
    const double tankContent = content(tank);
    const double tankReserve = reserve(tank);
    TankUsage usage;
    usage.tankId = tank.id;
    usage.tankName = tank.name;
    usage.gasName = tank.gas.name;
    usage.gasUsed = plan::toWhole(booked[i]);
    usage.gasAvailable = plan::toWhole(tankContent);
    usage.remaining = plan::toWhole(tankContent - booked[i]);
    usage.percentUsed = plan::toWhole(percentOfUsable(booked[i], tankContent - tankReserve));
    usage.isAdequate = tankContent - booked[i] >= tankReserve;
    usage.reserveGas = plan::toWhole(tankReserve);
    fillRemainingFigures(usage, tankContent, tankContent - booked[i], tankReserve);
    if (!usage.isAdequate) {
      // The shortage is taken from the whole-litre remaining and reserve fields, so the message
      // agrees with the figures beside it.
      report.errors.push_back(insufficientGas(
          usage.tankName, std::abs(static_cast<double>(usage.remaining) - usage.reserveGas),
          tankReserve));
    }
    totalUnrounded += booked[i];
    report.usage.push_back(std::move(usage));
  }
  // Rounded once from the exact sum, so it can differ slightly from adding up the rounded entries.
  report.totalGasUsed = plan::toWhole(totalUnrounded);
  return report;
}

}  // namespace vodozor
