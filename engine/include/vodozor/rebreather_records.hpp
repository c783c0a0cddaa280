// Records of rebreather planning and bailout, carried by plan inputs and results.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vodozor/ceiling.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor {

struct DivePlanResult;

struct SetpointConfig {
  double lowSetpoint = 0.7;   // bar
  double highSetpoint = 1.3;  // bar
  double switchDepth = 0;     // m; 0 means the deepest level's depth
};

inline constexpr double kDefaultMetabolicRate = 0.85;  // L/min of oxygen
inline constexpr double kLoopVolume = 6;               // L

struct CcrConfig {
  SetpointConfig setpoint;
  std::optional<GasMix> diluent;
  Tank diluentTank;
  Tank o2Tank;
  double metabolicRate = kDefaultMetabolicRate;
};

struct CcrMetrics {
  double equivalentO2AtMaxDepth = 0;  // percent
  int totalO2Consumed = 0;            // litres
  std::string diluentName;
  double lowSetpoint = 0;
  double highSetpoint = 0;
};

struct BailoutConfig {
  bool enabled = false;
  std::vector<Tank> bailoutTanks;
  double stressFactor = 2;
};

// Where an open-circuit bailout begins: the diver's tissues and the depth of the failure. All the
// bailout needs of a rebreather plan (its tissue state at the deepest point, or at the end).
struct BailoutStart {
  TissueState tissues;
  double depth = 0;  // m
};

struct BailoutGasRequirement {
  std::string tankId;
  std::string tankName;
  std::string gasName;
  int litersNeeded = 0;
  double litersAvailable = 0;  // usable litres, unrounded
  bool isAdequate = true;
};

struct BailoutResult {
  bool isAdequate = false;
  // "adequate" when adequate, else "insufficient" (a short tank or no bailout plan).
  std::string status = "insufficient";
  // The open-circuit plan of the bailout (or the rebreather plan itself when none could be made).
  // Shared and immutable, so copying a BailoutResult still behaves as copying a value.
  std::shared_ptr<const DivePlanResult> ocPlanResult;
  std::vector<BailoutGasRequirement> gasRequirements;
  std::vector<PlanMessage> warnings;
  int totalBailoutRuntime = 0;
  double totalBailoutDecoTime = 0;
};

}  // namespace vodozor
