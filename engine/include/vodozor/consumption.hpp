// Gas consumption: surface litres of a timed piece, booking litres to the tanks of a mix, and the
// per-tank usage records (with reserve checks) of an open-circuit plan.
#pragma once

#include <vector>

#include "vodozor/gas.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor {

// sac x minutes x (depth / 10 + 1): surface litres, 1 bar surface and 10 m per bar always.
double gasVolumeUsed(double sac, double minutes, double depth);

// Litres booked so far to each tank of a plan, in the plan's tank order.
class TankLedger {
 public:
  explicit TankLedger(const std::vector<Tank>& tanks);
  // Resumes from earlier totals (one per tank; a list of another size starts from zero).
  TankLedger(const std::vector<Tank>& tanks, std::vector<double> booked);
  // Books litres to the tanks holding the same mix (o2 and he): one tank takes all; several share
  // in proportion to what is left in them (all to the first when they are empty); no tank: dropped.
  void allocateTankConsumption(const GasMix& gas, double litres);
  const std::vector<double>& booked() const { return booked_; }
  const std::vector<Tank>& tanks() const { return tanks_; }

 private:
  std::vector<Tank> tanks_;
  std::vector<double> booked_;
};

struct TankUsageReport {
  std::vector<TankUsage> usage;     // combined bottom record first, then others by oxygen
  int totalGasUsed = 0;             // litres
  std::vector<PlanMessage> errors;  // INSUFFICIENT_GAS, in record order
};

TankUsageReport summarizeTankUsage(const TankLedger& ledger);

// A usage record's percentRemaining (of the content, reserve counted as remaining, 0 when
// nothing is left) and remainingAboveReserve (litres above the reserve, at least 0), from the
// unrounded content, remaining and reserve litres. Both circuits' records use it.
void fillRemainingFigures(TankUsage& usage, double content, double remaining, double reserve);

// "Back Gas", or "Back Gas ({n}×{v}L)" / "{name} ({n}×{v}L)" for several bottom tanks.
std::string bottomTanksName(const std::vector<Tank>& bottomTanks, bool keepCustomName);

}  // namespace vodozor
