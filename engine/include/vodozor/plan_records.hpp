// Records shared by the open-circuit and rebreather planners: settings, tanks, the timed schedule,
// messages and the emergency analysis. Plain values; the planners fill them, callers own them.
#pragma once

#include <optional>
#include <string>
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
  int reserveGas = 0;  // litres
};

struct PlanMessage {
  std::string type;  // "error" or "warning"
  std::string code;
  std::string message;
  std::optional<std::string> details;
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
  std::optional<double> setpoint;      // rebreather only
  std::optional<double> equivalentO2;  // rebreather only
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
  std::optional<double> setpoint;  // rebreather only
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
  int emergencyAscentTime = 0;  // minutes
  std::vector<EmergencyTankStatus> tankStatus;
  bool isAdequate = true;
};

}  // namespace vodozor
