// Contingency plans and the worst-point bailout: the variants of one dive a technical diver carries
// beside the plan (deeper, longer, both, each decompression gas lost, aborted at half the bottom
// time), each planned by calculateDivePlan itself, and the rebreather's open-circuit bailout from
// the point of the dive where it is longest. Never throws; a variant that cannot be planned comes
// back with its messages.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vodozor/dive_planner.hpp"

namespace vodozor {

// The plan as the planner screen shows it: calculateDivePlan, and for a valid rebreather plan with
// bailout enabled and at least one bailout tank, the end-of-bottom bailout attached; on a dive of
// several levels the verdict also names the tanks the worst point's bailout is short of.
DivePlanResult calculatePlanWithBailout(const DivePlanInput& input);

struct ContingencyDeviations {
  double extraDepth = 5;  // m, added to the deepest level
  double extraTime = 5;   // min, added to the first deepest level
  bool lostGas = true;    // one variant per decompression tank (open circuit only)
  bool halfTime = true;   // the dive aborted at half its bottom time
};

namespace contingency {
inline constexpr const char* kPlan = "plan";
inline constexpr const char* kDeeper = "deeper";
inline constexpr const char* kLonger = "longer";
inline constexpr const char* kDeeperLonger = "deeperLonger";
inline constexpr const char* kLostGas = "lostGas";
inline constexpr const char* kHalfTime = "halfTime";
}  // namespace contingency

// One tank's figures in a comparison row (from the variant's tank usage).
struct ContingencyGas {
  std::string tankId;
  std::string tankName;
  std::string gasName;
  int gasUsed = 0;       // L
  int gasAvailable = 0;  // L
  bool isAdequate = true;
};

// The short comparison of one variant.
struct ContingencySummary {
  bool isValid = false;
  int totalRuntime = 0;       // min
  double totalDecoTime = 0;   // min
  double firstStopDepth = 0;  // m, 0 without stops
  int cnsOxygenPercent = 0;
  int otuUnits = 0;
  std::vector<ContingencyGas> gas;
  std::optional<int> bailoutRuntime;  // rebreather plans with a bailout
  std::optional<bool> bailoutIsAdequate;
};

struct ContingencyVariant {
  std::string kind;                       // one of contingency::k*
  double maxDepth = 0;                    // m, of the variant's profile
  double bottomTime = 0;                  // min, of the variant's profile
  std::optional<std::string> lostTankId;  // lost-gas variants
  std::optional<std::string> lostTankName;
  std::optional<std::string> lostGasName;
  DivePlanInput input;  // exactly what was planned
  DivePlanResult result;
  ContingencySummary summary;
};

struct ContingencyResult {
  ContingencyVariant plan;                   // the plan itself, for comparison
  std::vector<ContingencyVariant> variants;  // deeper, longer, both, lost gases, half time
};

// The row of a planned variant.
ContingencySummary summarizeContingency(const DivePlanResult& result);

// The plan input of one deviation of `input` (levels made explicit, sorted by order).
DivePlanInput deeperLongerInput(const DivePlanInput& input, double extraDepth, double extraTime);
DivePlanInput lostTankInput(const DivePlanInput& input, const std::string& tankId);
DivePlanInput halfTimeInput(const DivePlanInput& input);

ContingencyResult calculateContingencies(const DivePlanInput& input,
                                         const ContingencyDeviations& deviations = {});

// A point of a rebreather dive from which the bailout can start.
struct BailoutPoint {
  int levelIndex = 0;       // 0-based, in level order
  double levelMinutes = 0;  // minutes spent on that level
  double runTime = 0;       // min
  double depth = 0;         // m
  bool isLevelEnd = false;
  bool isBottomEnd = false;
};

struct WorstPointBailout {
  bool isAvailable = false;  // false when no bailout could be asked for (see messages)
  BailoutPoint point;
  BailoutResult bailout;
  int totalLitersNeeded = 0;
  int pointsEvaluated = 0;
  std::vector<PlanMessage> messages;
};

// The bailout from every candidate point of a rebreather plan (each level's end and, with several
// levels, each minute on a level), and the one with the longest time to surface (then the largest
// gas need; a point whose bailout cannot be planned at all counts as worst).
WorstPointBailout calculateWorstPointBailout(const DivePlanInput& input);

}  // namespace vodozor
