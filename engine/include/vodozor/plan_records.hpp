// Records shared by the open-circuit and rebreather planners: settings, tanks, the timed schedule,
// messages and the emergency analysis. Plain values; the planners fill them, callers own them.
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vodozor/gas.hpp"

namespace vodozor {

// Planning preferences; travel inside a plan input as `diverProfile`. Metres, minutes, bar, L/min.
struct PlannerSettings {
  double sacRate = 20;      // working surface consumption
  double decoSacRate = 15;  // resting surface consumption (stops, between stops, safety stop)
  double gfLow = 30;        // percent
  double gfHigh = 70;       // percent
  double activePpo2 = 1.4;  // bottom-gas limit
  double decoPpo2 = 1.6;    // decompression-gas limit
  double descentSpeed = 18;
  double ascentSpeed = 9;
  double ascentSpeedBetweenDecoStops = 3;
  double lastStopDepth = 3;
  double decoStopsDistance = 3;
  double gasSwitchDuration = 1;
  bool switchDecoGasOnMod = true;
  bool switchDecoGasAtFirstStop = false;
  bool roundStopsToMinutes = true;
  bool descentIncludedInBottomTime = false;
  bool emergencyAnalysisEnabled = true;
  double emergencyStressFactor = 2;
  bool useImperial = false;  // display only
};

struct DiveLevel {
  std::string id;
  double depth = 0;
  double duration = 0;
  int order = 0;
  std::optional<std::string> gasId;
};

// A cylinder and the gas it holds. Content is volume x startPressure surface litres.
struct Tank {
  std::string id;
  std::string name;
  GasMix gas;
  double volume = 0;         // water litres
  double startPressure = 0;  // bar
  double endPressure = 0;    // bar, equals startPressure at creation
  double reservePressure = 50;
  double gasUsed = 0;
  double gasAvailable = 0;  // volume x startPressure at creation
};

inline constexpr const char* kBottomGasCombinedId = "bottom-gas-combined";

struct TankUsage {
  std::string tankId;  // a tank id, or kBottomGasCombinedId
  std::string tankName;
  std::string gasName;
  int gasUsed = 0;       // litres
  int gasAvailable = 0;  // litres
  // Litres, negative when the plan needs more than the tank holds; whole litres on open circuit,
  // unrounded for the rebreather's oxygen and diluent.
  double remaining = 0;
  int percentUsed = 0;  // of usable gas
  bool isAdequate = true;
  int reserveGas = 0;             // litres
  int percentRemaining = 0;       // of the content, reserve included; 0 when nothing is left
  int remainingAboveReserve = 0;  // litres, max(0, remaining - reserve)
};

// One named figure of a message: a whole number, a number or a text.
struct ParamValue {
  std::variant<int, double, std::string> value;
  ParamValue() : value(0) {}
  ParamValue(int v) : value(v) {}  // NOLINT: implicit, so that parameter lists read naturally
  // A whole number within the int range is kept as one, so that it is written without a point.
  ParamValue(double v) : value(v) {
    if (v >= -2147483648.0 && v <= 2147483647.0 && v == std::trunc(v)) {
      value = static_cast<int>(v);
    }
  }
  ParamValue(std::string v) : value(std::move(v)) {}
  ParamValue(const char* v) : value(std::string(v)) {}
  bool operator==(const ParamValue&) const = default;
};

// The figures a message's text contains, by name, so that a translation never parses the text.
using MessageParams = std::map<std::string, ParamValue, std::less<>>;

struct PlanMessage {
  std::string type;  // "error" or "warning"
  std::string code;
  std::string message;
  std::optional<std::string> details;
  MessageParams params;  // always written, {} when the message has none
};

// Segment and chart phases.
namespace phase {
inline constexpr const char* kDescent = "descent";
inline constexpr const char* kBottom = "bottom";
inline constexpr const char* kAscent = "ascent";
inline constexpr const char* kDecoStop = "deco_stop";
inline constexpr const char* kSafetyStop = "safety_stop";
inline constexpr const char* kGasSwitch = "gas_switch";
}  // namespace phase

struct PlanSegment {
  double startTime = 0;
  double endTime = 0;
  double startDepth = 0;
  double endDepth = 0;
  std::string gasId;  // for "gas_switch" the gas switched from
  std::string gasName;
  std::string type;        // one of the phase names
  double gasConsumed = 0;  // surface litres
  double avgDepth = 0;
  std::optional<double> setpoint;                     // rebreather only: the set value
  std::optional<double> equivalentO2;                 // rebreather only
  std::optional<std::string> toGasId = std::nullopt;  // "gas_switch" only: the gas switched to
  std::optional<std::string> toGasName = std::nullopt;
  // Bar, the highest ppO2 breathed during the segment: the gas at its deeper end; on a gas switch
  // the new gas at the switch depth; on a rebreather the loop's own ppO2.
  double ppo2 = 0;
};

struct DecoStop {
  double depth = 0;
  double duration = 0;
  std::string gasId;
  std::string gasName;
  double runTime = 0;
};

struct GasSwitch {
  double depth = 0;
  double time = 0;  // run time when the switch begins
  std::string fromGasId;
  std::string fromGasName;
  std::string toGasId;
  std::string toGasName;
};

struct ProfilePoint {
  double time = 0;
  double depth = 0;
  std::string gasId;
  std::string phase;
  double ceilingDepth = 0;
  std::optional<double> setpoint;  // rebreather only: the set value
  double ppo2 = 0;                 // bar, of the gas breathed (the loop's own on a rebreather)
};

struct EmergencySegment {
  double fromDepth = 0;
  double toDepth = 0;
  double duration = 0;
  std::string gasId;
  std::string gasName;
  int gasConsumed = 0;  // litres for both divers; 0 on a non-bottom gas
  std::string type;
};

struct EmergencyTankStatus {
  std::string tankId;
  std::string tankName;
  std::string gasName;
  int normalUsage = 0;  // litres
  int emergencyUsage = 0;
  int totalNeeded = 0;
  int available = 0;
  int remaining = 0;
  bool isAdequate = true;
  int margin = 0;      // percent of content
  std::string status;  // "adequate", "marginal" or "insufficient"
};

struct EmergencyAnalysis {
  bool isEnabled = false;
  int totalGasNeeded = 0;  // litres
  std::vector<EmergencySegment> segments;
  int emergencyAscentTime = 0;  // minutes on shared bottom gas, up to the first switch
  std::vector<EmergencyTankStatus> tankStatus;
  bool isAdequate = true;
  // "insufficient" when not adequate, "marginal" when a tank is marginal, else "adequate".
  std::string status = "adequate";
  // Bar, from the bottom tanks' summed volume and lowest reserve; absent without bottom tanks.
  std::optional<int> turnPressure;
  bool turnPressureReachable = true;  // false when at or above the bottom tanks' lowest fill
  int ascentTime = 0;                 // minutes, the whole ascent of the scenario's pieces
};

// The judgement of a finished plan, from every check: one level and its reasons, worst first.
namespace severity {
inline constexpr const char* kFine = "fine";
inline constexpr const char* kCaution = "caution";
inline constexpr const char* kDanger = "danger";
}  // namespace severity

struct VerdictReason {
  std::string code;
  std::string level;  // "caution" or "danger"
  std::string message;
  MessageParams params;
};

struct Verdict {
  std::string level = severity::kFine;
  std::vector<VerdictReason> reasons;
};

}  // namespace vodozor
