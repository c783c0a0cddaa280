// Dive plan input and result records, the tank factory, and calculateDivePlan: one plan input in,
// one complete schedule out. Never throws; problems come back as PlanMessage records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vodozor/ceiling.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/plan_records.hpp"
#include "vodozor/rebreather_records.hpp"

namespace vodozor {

inline constexpr const char* kSingleLevelId = "single-level";
inline constexpr const char* kClosedCircuit = "closed";

struct DivePlanInput {
  double maxDepth = 0;            // m
  double bottomTime = 0;          // min
  std::vector<DiveLevel> levels;  // empty: one level at maxDepth for bottomTime
  std::vector<Tank> tanks;
  PlannerSettings diverProfile;
  Environment environment;
  std::optional<std::string> circuitType;  // "closed" with a ccrConfig plans a rebreather dive
  std::optional<CcrConfig> ccrConfig;
  std::optional<BailoutConfig> bailoutConfig;
  std::optional<TissueState> previousDiveTissues;
  std::optional<double> surfaceIntervalMinutes;
  // The previous dive's own oxygen figures (percent, OTU); with surfaceIntervalMinutes they give
  // the residual exposure this dive starts with.
  std::optional<double> previousDiveCnsPercent;
  std::optional<double> previousDiveOtu;
  bool skipDescent = false;  // start at the first level's depth at time 0
};

struct DivePlanResult {
  bool isValid = true;
  std::vector<PlanMessage> errors;
  std::vector<PlanMessage> warnings;
  std::vector<PlanSegment> segments;
  std::vector<DecoStop> decoStops;
  std::vector<GasSwitch> gasSwitches;
  std::vector<ProfilePoint> profilePoints;
  int totalRuntime = 0;        // min, rounded up
  double totalDecoTime = 0;    // min: stop minutes plus switch minutes spent at stops
  double decoStopTime = 0;     // min at stops alone
  double decoSwitchTime = 0;   // switch minutes counted in totalDecoTime
  double totalBottomTime = 0;  // min
  double maxDepth = 0;         // m
  int avgDepth = 0;            // m
  std::vector<TankUsage> tankConsumption;
  int totalGasUsed = 0;        // L
  int cnsOxygenPercent = 0;    // this dive's own
  int otuUnits = 0;            // this dive's own
  int residualCnsPercent = 0;  // carried from the previous dive
  int residualOtu = 0;
  int totalCnsPercent = 0;  // residual plus this dive
  int totalOtu = 0;
  double maxPpo2 = 0;
  double maxBottomPpo2 = 0;
  double maxDecoPpo2 = 0;
  int maxEnd = 0;
  double maxGasDensity = 0;
  std::optional<TissueState> tissueStateAtMaxDepth;
  std::optional<TissueState> finalTissueState;
  std::optional<EmergencyAnalysis> emergencyAnalysis;  // open circuit only
  std::optional<std::string> circuitType;              // "closed" on rebreather results
  std::optional<CcrMetrics> ccrMetrics;
  std::optional<BailoutResult> bailoutResult;
  Verdict verdict;
};

// Open-circuit plans, and rebreather inputs (circuitType "closed" with a ccrConfig) handed on whole
// to calculateCCRDivePlan.
DivePlanResult calculateDivePlan(const DivePlanInput& input);

// The open-circuit planner itself, whatever the input's circuit type (used by the bailout).
DivePlanResult calculateOCDivePlan(const DivePlanInput& input);

// A tank with a fresh random id; without a name "Back Gas" for a bottom gas, else "Stage <gas>".
Tank createTank(const GasMix& gas, double volume, double startPressure, double reservePressure = 50,
                std::optional<std::string> name = std::nullopt);

}  // namespace vodozor
