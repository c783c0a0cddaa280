/*
 * Works out whether the gas carried would bring two stressed divers up from a finished plan. The
 * ascent pieces on bottom gas are costed up to the first gas switch, and levels planned on other
 * gases are costed as whole runs. These litres are added to the plan's normal use and held against
 * each fill and its reserve, with all bottom tanks pooled into one row. The rows then decide the
 * overall state, and the emergency litres alone give the turn pressure.
 */
#include "vodozor/emergency.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "plan_support.hpp"
#include "vodozor/consumption.hpp"
#include "vodozor/dive_planner.hpp"

namespace vodozor {
namespace {

// Compared with a strict less-than, so exactly 20 percent left is still adequate.
constexpr double kMarginalPercent = 20;

// The reserve is tested before the margin. With 2400 litres available and 2000 needed, 400 remain,
// about 16.7 percent: marginal with a reserve of 300 litres, insufficient with one of 500. The
// state comes from the unrounded figures, not from the whole numbers stored beside it.
EmergencyTankStatus tankStatus(std::string id, std::string name, std::string gasName, double normal,
                               double emergency, double available, double reserveLitres) {
  const double total = normal + emergency;
  const double remaining = available - total;
  // The test avoids a division by zero for a tank without gas.
  const double margin = available > 0 ? remaining / available * 100 : 0;
  EmergencyTankStatus status;
  status.tankId = std::move(id);
  status.tankName = std::move(name);
  status.gasName = std::move(gasName);
  status.normalUsage = plan::toWhole(normal);
  status.emergencyUsage = plan::toWhole(emergency);
  status.totalNeeded = plan::toWhole(total);
  status.available = plan::toWhole(available);
  status.remaining = plan::toWhole(remaining);
  status.margin = plan::toWhole(margin);
  status.status = remaining < reserveLitres   ? "insufficient"
                  : margin < kMarginalPercent ? "marginal"
                                              : "adequate";
  status.isAdequate = status.status != "insufficient";
  return status;
}

// A tank the plan has no entry for counts as unused.
double usageOf(const DivePlanResult& plan, const std::string& tankId) {
  for (const auto& usage : plan.tankConsumption) {
    if (usage.tankId == tankId) return usage.gasUsed;
  }
  return 0;
}

}  // namespace

EmergencyAnalysis calculateEmergencyAnalysis(const DivePlanResult& plan,
                                             const std::vector<Tank>& tanks,
                                             const PlannerSettings& settings) {
  EmergencyAnalysis analysis;
  if (!settings.emergencyAnalysisEnabled) return analysis;
  analysis.isEnabled = true;
  // The factor 2 stands for two divers breathing at the stressed rate: 20 litres a minute with a
  // stress factor of 1.5 gives 60.
  const double pairRate = settings.sacRate * settings.emergencyStressFactor * 2;
  const auto litres = [&](const PlanSegment& s) {
    return gasVolumeUsed(pairRate, s.endTime - s.startTime, s.avgDepth);
  };

  double bottomVolume = 0;
  // Infinity lets the first bottom tank set both minima. It never reaches turnPressure, which is
  // called only when there are bottom tanks.
  double lowestReserve = std::numeric_limits<double>::infinity();
  double lowestFill = std::numeric_limits<double>::infinity();
  std::set<std::string> bottomGasIds;
  std::vector<Tank> bottomTanks;
  for (const auto& tank : tanks) {
    if (tank.gas.isBottomGas) {
      bottomGasIds.insert(tank.gas.id);
      bottomTanks.push_back(tank);
    }
  }
  const bool hasSwitch = !plan.gasSwitches.empty();
  // The 0 is never compared with a depth, because counts tests hasSwitch first.
  const double switchDepth = hasSwitch ? plan.gasSwitches.front().depth : 0;

  double bottomEmergency = 0;
  double emergencyTime = 0;
  for (const auto& segment : plan.segments) {
    if (segment.type != phase::kAscent && segment.type != phase::kDecoStop &&
        segment.type != phase::kGasSwitch) {
      continue;
    }
    const double minutes = segment.endTime - segment.startTime;
    EmergencySegment piece{segment.startDepth, segment.endDepth, minutes,
                           segment.gasId,      segment.gasName,  0,
                           segment.type};
    // A piece on another gas is listed with 0 litres and adds nothing to emergencyTime, yet its
    // minutes do enter ascentTime below.
    if (!bottomGasIds.count(segment.gasId)) {
      analysis.segments.push_back(piece);
      continue;
    }
    // Bottom gas is charged as far up as the first switch. With that switch at 21 metres, a piece
    // starting at 45 counts, while a stop starting at 18 is neither charged nor listed. The switch
    // segment itself counts at any depth.
    const bool counts =
        !hasSwitch || segment.startDepth >= switchDepth || segment.type == phase::kGasSwitch;
    if (!counts) continue;
    const double used = litres(segment);
    piece.gasConsumed = plan::toWhole(used);
    emergencyTime += minutes;
    // Sums the unrounded litres, so that the rounding of single pieces does not add up.
    bottomEmergency += used;
    analysis.segments.push_back(piece);
  }

  // Levels planned on a non-bottom gas are charged in full: the longest run on that gas from such
  // a level onwards.
  std::map<std::string, double> levelGasLitres;
  for (std::size_t i = 0; i < plan.segments.size(); ++i) {
    const auto& start = plan.segments[i];
    if (start.type != phase::kBottom || bottomGasIds.count(start.gasId)) continue;
    double sum = 0;
    for (std::size_t j = i; j < plan.segments.size() && plan.segments[j].gasId == start.gasId;
         ++j) {
      sum += litres(plan.segments[j]);
    }
    // The runs overlap, so the largest is kept instead of their sum. Segments of 300, 200 and 100
    // litres on one gas, the first two being levels, give runs of 600 and 300; the 600 already
    // holds the other. A new entry starts at 0.
    auto& best = levelGasLitres[start.gasId];
    best = std::max(best, sum);
  }

  if (!bottomTanks.empty()) {
    double available = 0, reserved = 0;
    // Bottom tanks are judged as one supply, so a small tank can be covered by a larger one. The
    // lowest reserve and lowest fill are kept for the turn pressure.
    for (const auto& tank : bottomTanks) {
      available += tank.volume * tank.startPressure;
      reserved += tank.volume * tank.reservePressure;
      bottomVolume += tank.volume;
      lowestReserve = std::min(lowestReserve, tank.reservePressure);
      lowestFill = std::min(lowestFill, tank.startPressure);
    }
    analysis.tankStatus.push_back(tankStatus(
        kBottomGasCombinedId, bottomTanksName(bottomTanks, false), bottomTanks.front().gas.name,
        usageOf(plan, kBottomGasCombinedId), bottomEmergency, available, reserved));
  }
  double levelGasTotal = 0;
  for (const auto& [gasId, value] : levelGasLitres) levelGasTotal += value;
  for (const auto& tank : tanks) {
    if (tank.gas.isBottomGas) continue;
    const double normal = usageOf(plan, tank.id);
    const auto found = levelGasLitres.find(tank.gas.id);
    const double emergency = found == levelGasLitres.end() ? 0 : found->second;
    // A tank that is neither used nor needed gets no row and so has no say in the overall state.
    if (normal <= 0 && emergency <= 0) continue;
    analysis.tankStatus.push_back(tankStatus(tank.id, tank.name, tank.gas.name, normal, emergency,
                                             tank.volume * tank.startPressure,
                                             tank.volume * tank.reservePressure));
  }
  // With no rows at all this is true, so an empty list counts as adequate.
  analysis.isAdequate = std::none_of(analysis.tankStatus.begin(), analysis.tankStatus.end(),
                                     [](const auto& s) { return s.status == "insufficient"; });
  // Holds the emergency litres only; the normal use of the plan is not in it.
  analysis.totalGasNeeded = plan::toWhole(bottomEmergency + levelGasTotal);
  analysis.emergencyAscentTime = plan::toWhole(emergencyTime);

  // What the panel shows: one overall state, the turn pressure and whether a fill can reach it,
  // and the minutes the listed pieces add up to.
  const bool anyMarginal = std::any_of(analysis.tankStatus.begin(), analysis.tankStatus.end(),
                                       [](const auto& s) { return s.status == "marginal"; });
  analysis.status = !analysis.isAdequate ? "insufficient" : anyMarginal ? "marginal" : "adequate";
  if (!bottomTanks.empty()) {
    // When no pressure can be worked out, both fields keep their defaults. Reachable means
    // strictly below the lowest fill, tested on the value before toWhole.
    if (const auto pressure = turnPressure(analysis.totalGasNeeded, bottomVolume, lowestReserve)) {
      analysis.turnPressure = plan::toWhole(*pressure);
      analysis.turnPressureReachable = *pressure < lowestFill;
    }
  }
  double listedMinutes = 0;
  for (const auto& piece : analysis.segments) listedMinutes += piece.duration;
  analysis.ascentTime = plan::toWhole(listedMinutes);
  return analysis;
}

// Doubles the pressure the emergency gas takes up, adds the reserve and rounds up to the next 10
// bar. For 1300 litres, 24 litres of tank volume and a reserve of 50: 54.2 doubled is 108.3, plus
// 50 is 158.3, which gives 160.
std::optional<double> turnPressure(double totalGasNeeded, double bottomVolume,
                                   double minReservePressure) {
  // The negated comparison also refuses NaN, which would pass a plain test for zero or less.
  if (!(bottomVolume > 0) || !std::isfinite(bottomVolume) || !std::isfinite(totalGasNeeded) ||
      !std::isfinite(minReservePressure)) {
    return std::nullopt;
  }
  return std::ceil((totalGasNeeded / bottomVolume * 2 + minReservePressure) / 10) * 10;
}

}  // namespace vodozor
