// Dive computer logs: reading the two open formats divers export into one plain record.
//
// UDDF 3.0 to 3.2 (root <uddf version="3.x.y">, SI units: metres, seconds, pascal, cubic metres):
//   gasdefinitions/mix (id, name, o2, he as fractions); profiledata/repetitiongroup/dive with
//   informationbeforedive/datetime, tankdata (id, link ref to a mix, tankvolume,
//   tankpressurebegin/end) and samples/waypoint (divetime, depth, switchmix ref, tankpressure ref).
// Subsurface's XML log (root <divelog version="1".."3">, values with units):
//   dives/dive (or dives/trip/dive) with date and time, cylinder (o2 and he in percent, air without
//   them; size, start, end), and the first divecomputer (or the dive itself) holding sample (time
//   "45:30 min", depth "30.5 m", pressure / pressureN "180.0 bar") and event name="gaschange"
//   (cylinder= index, or value= o2 + 65536 x he in percent).
//
// Everything comes out in the engine's units: minutes, metres, bar, litres, whole percent. Reading
// never throws: a file that cannot be used comes back with `errors`, a dive that cannot be replayed
// with its own `errors`; each error is a PlanMessage with a stable code and its params:
//   LOG_TOO_LARGE              {maxMegabytes}             the text is above kMaxLogBytes
//   LOG_MALFORMED_XML          {line}                     not well-formed or truncated XML
//   LOG_UNKNOWN_FORMAT         {}                         neither UDDF nor a Subsurface log
//   LOG_UNSUPPORTED_VERSION    {format, version}          "uddf" or "subsurface"; the version read
//   LOG_NO_DIVES               {}
//   LOG_TOO_MANY_DIVES         {max}
//   LOG_DIVE_NOT_FOUND         {dive, count}              dive numbers count from 1
//   LOG_NO_SAMPLES             {dive}
//   LOG_NO_GASES               {dive}
//   LOG_TOO_MANY_SAMPLES       {dive, max}
//   LOG_INVALID_VALUE          {dive, sample, field, value}  a value that is not a number (or
//                              not in the format's units): field "time", "depth", "pressure",
//                              "volume" or "gas"; sample 0 for a value outside the samples,
//                              dive 0 for a gas definition of the file
//   LOG_SAMPLES_OUT_OF_ORDER   {dive, sample, time, previousTime}   (minutes)
//   LOG_DEPTH_OUT_OF_RANGE     {dive, sample, depth, max}  below 0 or deeper than kMaxLogDepth
//   LOG_TIME_OUT_OF_RANGE      {dive, sample, time, max}   later than kMaxLogMinutes
//   LOG_INVALID_GAS            {dive, gas, o2, he}         fractions that make no breathable mix
//   LOG_UNKNOWN_GAS            {dive, ref}                 a switch to a gas not defined
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vodozor/plan_records.hpp"

namespace vodozor {

inline constexpr std::size_t kMaxLogBytes = 20 * 1024 * 1024;  // 20 MB
inline constexpr int kMaxLogMegabytes = 20;
inline constexpr std::size_t kMaxLogSamples = 100000;  // per dive
inline constexpr std::size_t kMaxLogDives = 10000;
inline constexpr double kMaxLogDepth = 350;      // m, as deep as the planner plans
inline constexpr double kMaxLogMinutes = 1440;   // a day
inline constexpr double kMaxLogPressure = 1000;  // bar

inline constexpr const char* kLogFormatUddf = "uddf";
inline constexpr const char* kLogFormatSubsurface = "subsurface";

struct LoggedGas {
  std::string id;  // the log's own reference ("mix1", "cylinder-1")
  std::string name;
  double o2 = 21;  // percent
  double he = 0;   // percent
};

struct LoggedTank {
  std::string id;
  std::optional<std::size_t> gas;       // index into LoggedDive::gases
  std::optional<double> volume;         // water litres
  std::optional<double> startPressure;  // bar, as the log states it
  std::optional<double> endPressure;    // bar
};

struct LoggedPressure {
  std::size_t tank = 0;  // index into LoggedDive::tanks
  double pressure = 0;   // bar
};

struct LoggedSample {
  double time = 0;   // minutes from the start of the dive
  double depth = 0;  // m
  std::vector<LoggedPressure> pressures;
};

struct LoggedSwitch {
  double time = 0;      // minutes
  std::size_t gas = 0;  // index into LoggedDive::gases
};

struct LoggedDive {
  int index = 0;         // 1 for the first dive of the file
  std::string dateTime;  // as the log gives it, "2026-05-01T10:00:00"; "" when absent
  std::vector<LoggedGas> gases;
  std::vector<LoggedTank> tanks;
  std::vector<LoggedSample> samples;
  std::vector<LoggedSwitch> switches;
  std::size_t firstGas = 0;         // the gas breathed from the start
  std::vector<PlanMessage> errors;  // empty when the dive can be replayed
};

struct DiveLog {
  std::string format;   // kLogFormatUddf or kLogFormatSubsurface; "" when unknown
  std::string version;  // as the file states it
  std::vector<LoggedDive> dives;
  std::vector<PlanMessage> errors;  // the file as a whole; empty when it was read
};

// Reads a log of either format (told apart by its root element).
DiveLog readDiveLog(std::string_view text);

// One row of a file's dive list.
struct LoggedDiveSummary {
  int index = 0;
  std::string dateTime;
  double maxDepth = 0;  // m
  double duration = 0;  // minutes, the last sample's time
  int sampleCount = 0;
  bool isValid = true;
  std::vector<PlanMessage> errors;
};

struct LoggedDiveList {
  bool isValid = true;
  std::string format;
  std::string version;
  std::vector<PlanMessage> errors;
  std::vector<LoggedDiveSummary> dives;
};

LoggedDiveList listLoggedDives(std::string_view text);

}  // namespace vodozor
