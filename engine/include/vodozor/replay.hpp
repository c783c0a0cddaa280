// A logged dive seen through the model: its profile replayed through the tissues under the diver's
// settings, and a new ascent planned from any minute of it.
//
// The replay walks the log's samples in order, from the surface at minute 0 when the first
// sample comes later (a log that starts at depth starts there). Between two samples the depth
// changes linearly (loadDepthChange at the rate that covers the distance in the samples' time
// apart; loadConstantDepth when the depth is the same) on the gas breathed at the earlier one. A
// gas switch between two samples splits the piece at its minute, at the depth interpolated there;
// a switch after the last sample is ignored. The replay ends with the last sample: a log cut short
// at depth is not surfaced.
//
// Figures of each point (the start, every sample, every switch):
//   ceiling         metres, the ceiling under the gradient-factor line of the settings: GF Low at
//                   and below the deepest first stop the dive has reached so far (the GF Low
//                   ceiling rounded up to the stop interval, as the planner places its first
//                   stop), GF High at the surface, straight in between; GF High throughout while
//                   the dive has had no stop at all.
//   ceilingViolated the diver was shallower than that ceiling.
//   gradientFactor  the gradient factor the tissues reached at the point's depth
//                   (gradientFactorReached), percent.
//   ppo2            of the gas breathed, at the point's depth (1.0 bar surface, 10 m per bar).
// Totals:
//   runtime         minutes, the last sample's time; maxDepth; avgDepth the time-weighted mean
//                   depth over the runtime (metres, unrounded).
//   decoTime        minutes of decompression: time after the deepest point of the dive spent no
//                   deeper than the first stop reached so far while the tissues still carried an
//                   obligation at GF High (a ceiling below the surface at GF High), i.e. the time
//                   the planner would count as stops and the travel between them.
//   surfacingGradientFactor  the gradient factor of the end state at the surface.
//   cnsOxygenPercent, otuUnits  accrued over every piece at the ppO2 of its mean depth, rounded
//                   halves up as a plan's; finalTissueState the tissues after the last sample.
//                   These three are the fields a plan's previous-dive link reads, so a replayed
//                   dive can be the previous dive of the next plan.
//   tanks           per logged tank: its pressures where the log has them (the stated begin and
//                   end, else the first and last sample pressures), usedPressure, and usedLitres =
//                   volume x usedPressure where the volume is known.
// Errors (isValid false, nothing else filled): the log's own (vodozor/dive_log.hpp), the
// planner's INVALID_SETTING / INVALID_ENVIRONMENT for unusable settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vodozor/ceiling.hpp"
#include "vodozor/dive_log.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor {

struct ReplayPoint {
  double time = 0;   // minutes
  double depth = 0;  // m
  std::string gasId;
  std::string gasName;
  double ceiling = 0;  // m
  bool ceilingViolated = false;
  double gradientFactor = 0;  // percent
  double ppo2 = 0;            // bar
};

struct CeilingViolation {
  double startTime = 0;  // minutes, the first point above the ceiling
  double endTime = 0;    // the last one of that run
  double maxExcess = 0;  // m, the most the diver was above the ceiling
  double deepestCeiling = 0;
};

struct ReplayTank {
  std::string tankId;
  std::string gasId;
  std::string gasName;
  std::optional<double> volume;  // water litres
  std::optional<double> startPressure;
  std::optional<double> endPressure;
  std::optional<double> usedPressure;  // bar
  std::optional<double> usedLitres;    // surface litres
};

struct LoggedDiveReplay {
  bool isValid = true;
  std::vector<PlanMessage> errors;
  std::string format;  // of the file
  int dive = 0;        // 1 for the file's first dive
  std::string dateTime;
  std::vector<LoggedGas> gases;
  std::vector<ReplayPoint> points;
  std::vector<GasSwitch> gasSwitches;
  std::vector<CeilingViolation> ceilingViolations;
  double runtime = 0;
  double maxDepth = 0;
  double avgDepth = 0;
  double decoTime = 0;
  double firstStopDepth = 0;  // m, the deepest first stop the dive reached; 0 without stops
  double maxGradientFactor = 0;
  double surfacingGradientFactor = 0;
  double maxPpo2 = 0;
  int cnsOxygenPercent = 0;
  int otuUnits = 0;
  std::optional<TissueState> finalTissueState;
  std::vector<ReplayTank> tanks;
};

LoggedDiveReplay replayLoggedDive(const LoggedDive& dive, const PlannerSettings& settings,
                                  const Environment& environment = {});
// The dive numbered `dive` (from 1) of a log file's text.
LoggedDiveReplay replayLoggedDive(std::string_view log, int dive, const PlannerSettings& settings,
                                  const Environment& environment = {});

// A new ascent from `minute` of a logged dive: the planner's own plan (calculateDivePlan) started
// at the logged depth of that minute with the tissues the replay has there, no descent and no
// bottom time (skipDescent), the oxygen clock and dose so far carried as a previous dive's with a
// surface interval of 0. Its times count from that minute. The tanks are the caller's; without
// them, one tank per logged gas: the gas breathed at that minute first as the bottom gas, richer
// gases as decompression gases, each with the log's volume (else 12 L), its last logged pressure
// up to that minute (else the stated begin pressure, else 200 bar) and a 50 bar reserve.
// Errors beside the replay's:
//   REPLAN_MINUTE_OUT_OF_RANGE {minute, runtime}   not within the logged dive
//   REPLAN_AT_SURFACE          {minute}            the diver was at the surface then
struct LoggedDiveReplan {
  bool isValid = true;
  std::vector<PlanMessage> errors;
  double minute = 0;
  double depth = 0;                    // m, at that minute
  std::string gasId;                   // breathed at that minute
  std::optional<DivePlanInput> input;  // what a saved plan keeps
  std::optional<DivePlanResult> plan;
};

inline constexpr double kReplanDefaultVolume = 12;     // litres
inline constexpr double kReplanDefaultPressure = 200;  // bar

LoggedDiveReplan replanFromLoggedDive(std::string_view log, int dive, double minute,
                                      const std::optional<std::vector<Tank>>& tanks,
                                      const PlannerSettings& settings,
                                      const Environment& environment = {});

}  // namespace vodozor
