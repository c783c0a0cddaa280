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

inline constexpr double kCnsHalfTimeMinutes = 90;
inline constexpr double kOtuDayMinutes = 24 * 60;

// A previous dive's CNS percent left after `intervalMinutes` at the surface (halved every 90
// minutes); 0 for a figure that is not a positive number; an interval below 0 counts as 0.
double residualCns(double previousCnsPercent, double intervalMinutes);
// A previous dive's OTU carried as the day's dose while the interval is under 24 hours, else 0.
double residualOtu(double previousOtu, double intervalMinutes);

// Running CNS and OTU totals of one plan; both start at 0.
struct OxygenExposure {
  double cns = 0;
  double otu = 0;
  void accrue(double ppo2, double minutes);
};

}  // namespace vodozor
