// Oxygen exposure: the CNS oxygen clock (percent) and pulmonary dose (OTU) of a timed piece.
#pragma once

namespace vodozor {

// A plan's CNS total above the limit makes it invalid; above the warning level it is flagged.
inline constexpr double kCnsLimitPercent = 100;
inline constexpr double kCnsWarningPercent = 80;

// Percent of the single-exposure CNS limit per minute at ppo2 bar.
double cnsPercentPerMinute(double ppo2);
double accumulateCns(double ppo2, double minutes, double total);
double accumulateOtu(double ppo2, double minutes, double total);

// Running CNS and OTU totals of one plan; both start at 0.
struct OxygenExposure {
  double cns = 0;
  double otu = 0;
  void accrue(double ppo2, double minutes);
};

}  // namespace vodozor
