/*
 * Turns oxygen partial pressure over time into two running doses, CNS percent and OTU, and works
 * out how much of each remains after a surface interval. OxygenExposure::accrue passes both stored
 * totals through the accumulate functions, so a dive is a series of calls, one per stretch at a
 * given ppo2.
 */
#include "vodozor/oxygen.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vodozor {
namespace {

struct CnsBand {
  double min, max, allowedMinutes;
};

constexpr std::array<CnsBand, 21> kCnsTable{{
    {1.6, 1.65, 45},  {1.55, 1.6, 83},  {1.5, 1.55, 120}, {1.45, 1.5, 135}, {1.4, 1.45, 150},
    {1.35, 1.4, 180}, {1.3, 1.35, 210}, {1.25, 1.3, 240}, {1.2, 1.25, 270}, {1.15, 1.2, 300},
    {1.1, 1.15, 330}, {1.05, 1.1, 360}, {1.0, 1.05, 390}, {0.95, 1.0, 420}, {0.9, 0.95, 450},
    {0.85, 0.9, 480}, {0.8, 0.85, 510}, {0.75, 0.8, 540}, {0.7, 0.75, 570}, {0.6, 0.7, 600},
    {0.5, 0.6, 720},
}};
constexpr double kHighestBandMinutes = 45;

}  // namespace

double cnsPercentPerMinute(double ppo2) {
  if (!(ppo2 >= 0.5)) return 0;
  for (const auto& band : kCnsTable) {
    // Bands are half-open, so a shared edge belongs to the higher band: 1.3 matches {1.3, 1.35,
    // 210} and costs 100 / 210, about 0.48% a minute.
    if (ppo2 >= band.min && ppo2 < band.max) return 100 / band.allowedMinutes;
  }
  // The bands join without gaps from 0.5 to 1.65, so only 1.65 and above gets here and is charged
  // at the top band's rate.
  return 100 / kHighestBandMinutes;
}

double accumulateCns(double ppo2, double minutes, double total) {
  return total + cnsPercentPerMinute(ppo2) * minutes;
}

double accumulateOtu(double ppo2, double minutes, double total) {
  // At or below 0.5 the base of the power would be zero or negative, and a negative base gives
  // NaN. At 1.0 the base is 1, so each minute adds one unit.
  if (!(ppo2 > 0.5)) return total;
  return total + minutes * std::pow((ppo2 - 0.5) / 0.5, 5.0 / 6.0);
}

double residualCns(double previousCnsPercent, double intervalMinutes) {
  if (!(previousCnsPercent > 0) || !std::isfinite(previousCnsPercent)) return 0;
  // A negative or non-finite interval counts as no time at the surface, which keeps the whole
  // previous CNS.
  const double interval = std::isfinite(intervalMinutes) ? std::max(0.0, intervalMinutes) : 0;
  return previousCnsPercent * std::exp2(-interval / kCnsHalfTimeMinutes);
}

double residualOtu(double previousOtu, double intervalMinutes) {
  if (!(previousOtu > 0) || !std::isfinite(previousOtu)) return 0;
  // OTU does not decay gradually: the full figure is carried until the interval reaches
  // kOtuDayMinutes, then it drops to 0.
  if (!(intervalMinutes < kOtuDayMinutes)) return 0;
  return previousOtu;
}

void OxygenExposure::accrue(double ppo2, double minutes) {
  cns = accumulateCns(ppo2, minutes, cns);
  otu = accumulateOtu(ppo2, minutes, otu);
}

}  // namespace vodozor
