// The plan's verdict and the previous dive's oxygen carried into it.
#include "vodozor/verdict.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "plan_support.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/oxygen.hpp"

namespace vodozor {
namespace {

// Figures are judged as the screens show them: ppO2 and density to two decimals.
double shown(double value) { return roundDisplayFixed(value, 2); }

// Collects reasons from each check and ranks them at the end. It keeps a reference to the diver
// profile inside the input, so the input must outlive it. finish() moves the verdict out, so it
// comes last and is called once.
class Judge {
 public:
  explicit Judge(const DivePlanInput& input) : s_(input.diverProfile) {}

  void add(std::string code, const char* level, std::string message, MessageParams params = {}) {
    verdict_.reasons.push_back({std::move(code), level, std::move(message), std::move(params)});
  }

  // The plan's own errors become dangers and its warnings cautions, with code, text and parameters
  // unchanged.
  void messages(const DivePlanResult& result) {
    for (const auto& error : result.errors) {
      add(error.code, severity::kDanger, error.message, error.params);
    }
    for (const auto& warning : result.warnings) {
      add(warning.code, severity::kCaution, warning.message, warning.params);
    }
  }

  // Reports each tank that is short or marginal; a tank with another status adds nothing.
  void emergency(const DivePlanResult& result) {
    if (!result.emergencyAnalysis || !result.emergencyAnalysis->isEnabled) return;
    const EmergencyAnalysis& analysis = *result.emergencyAnalysis;
    for (const auto& tank : analysis.tankStatus) {
      MessageParams params{{"tankName", tank.tankName},       {"gasName", tank.gasName},
                           {"totalNeeded", tank.totalNeeded}, {"available", tank.available},
                           {"remaining", tank.remaining},     {"margin", tank.margin}};
      // An insufficient tank can mean two things. Here the ascent needs more than the tank holds:
      // 2600 L needed of 2400 L leaves -200, told as 200 L missing.
      if (tank.status == "insufficient" && tank.remaining < 0) {
        // The ascent needs more than the tank holds: what is missing, never a negative content.
        const auto missing = -tank.remaining;
        // Added before the parameters are moved into the reason below.
        params.emplace("missing", missing);
        add("EMERGENCY_GAS_INSUFFICIENT", severity::kDanger,
            "Not enough gas in " + tank.tankName + " for a shared-gas emergency ascent: it needs " +
                std::to_string(tank.totalNeeded) + " L of the " + std::to_string(tank.available) +
                " L it holds, " + std::to_string(missing) + " L missing",
            std::move(params));
      } else if (tank.status == "insufficient") {
        // Enough for the ascent itself, but what is left is under the reserve: 2000 L of 2400 L
        // leaves 400 L.
        add("EMERGENCY_GAS_INSUFFICIENT", severity::kDanger,
            "Not enough gas in " + tank.tankName + " for a shared-gas emergency ascent: after " +
                std::to_string(tank.totalNeeded) + " L of " + std::to_string(tank.available) +
                " L, " + std::to_string(tank.remaining) + " L would be left, below the reserve",
            std::move(params));
      } else if (tank.status == "marginal") {
        add("EMERGENCY_GAS_MARGINAL", severity::kCaution,
            "Marginal gas in " + tank.tankName + " for a shared-gas emergency ascent (" +
                std::to_string(tank.margin) + "% left)",
            std::move(params));
      }
    }
  }

  // Names each tank that falls short. When the bailout is inadequate though no tank is short, the
  // ascent itself could not be planned, and that is reported instead.
  void bailout(const DivePlanResult& result) {
    if (!result.bailoutResult) return;
    const BailoutResult& bailout = *result.bailoutResult;
    if (bailout.isAdequate) return;
    bool shortTank = false;
    for (const auto& requirement : bailout.gasRequirements) {
      if (requirement.isAdequate) continue;
      shortTank = true;
      const int available = plan::toWhole(requirement.litersAvailable);
      add("BAILOUT_GAS_INSUFFICIENT", severity::kDanger,
          "Insufficient bailout gas: " + requirement.tankName,
          {{"tankName", requirement.tankName},
           {"gasName", requirement.gasName},
           {"needed", requirement.litersNeeded},
           {"available", available}});
    }
    if (!shortTank) {
      // The first warning serves as the cause. The empty check comes first because front() needs
      // at least one element.
      const std::string cause = bailout.warnings.empty() ? "" : bailout.warnings.front().code;
      add("BAILOUT_NOT_PLANNABLE", severity::kDanger, "The bailout ascent could not be planned",
          {{"cause", cause}});
    }
  }

  // The CNS total is judged only when something is left over from the previous dive; the OTU total
  // is judged on every plan.
  void oxygen(const DivePlanResult& result) {
    if (result.residualCnsPercent > 0) {
      const MessageParams params{{"cns", result.totalCnsPercent},
                                 {"residualCns", result.residualCnsPercent},
                                 {"diveCns", result.cnsOxygenPercent}};
      const std::string total = std::to_string(result.totalCnsPercent);
      // The higher threshold is tested first, so a total gives one reason at most. The comparison
      // is strict, so a total exactly at the limit is not reported as exceeding it.
      if (result.totalCnsPercent > kCnsLimitPercent) {
        add("CNS_TOTAL_EXCEEDED", severity::kDanger,
            "CNS oxygen toxicity with the previous dive at " + total + "% exceeds 100% limit",
            params);
      } else if (result.totalCnsPercent > kCnsWarningPercent) {
        add("CNS_TOTAL_HIGH", severity::kCaution,
            "CNS oxygen toxicity with the previous dive at " + total + "% is high", params);
      }
    }
    const MessageParams otu{{"otu", result.totalOtu}, {"residualOtu", result.residualOtu}};
    const std::string units = std::to_string(result.totalOtu);
    // The messages spell out 300 and 240, so they have to change together with the constants.
    if (result.totalOtu > kOtuDangerUnits) {
      add("OTU_EXCEEDED", severity::kDanger,
          "Oxygen exposure of " + units + " OTU exceeds the daily limit of 300", otu);
    } else if (result.totalOtu > kOtuCautionUnits) {
      add("OTU_HIGH", severity::kCaution, "Oxygen exposure of " + units + " OTU is above 240", otu);
    }
  }

  // Open circuit: the bottom figure against the active limit, the decompression figure against
  // the decompression limit; above the limit a caution, more than 0.2 bar above it a danger.
  void ppo2(const DivePlanResult& result) {
    if (result.circuitType) return;  // the loop holds its setpoint; the diluent check covers it
    const auto check = [&](double value, double limit, const char* phase) {
      // Rounded before the comparison, so that the verdict agrees with the number on the screen:
      // 1.404 is shown as 1.40 and is not above a limit of 1.4.
      const double figure = shown(value);
      // The sum is rounded too. In floating point 1.4 + 0.2 comes out just under 1.6, and without
      // rounding a figure of exactly 1.60 would already be a danger.
      const double dangerAbove = shown(limit + kPpo2DangerMargin);
      if (!(figure > limit)) return;
      const bool danger = figure > dangerAbove;
      // The phase is compared as text, since comparing two char pointers would compare addresses.
      add("PPO2_ABOVE_LIMIT", danger ? severity::kDanger : severity::kCaution,
          std::string(phase == std::string("bottom") ? "Bottom" : "Decompression") + " PPO2 " +
              formatMessageFixed(figure, 2) + " bar is above the " + formatMessageFixed(limit, 2) +
              " bar limit",
          {{"ppo2", figure}, {"limit", limit}, {"phase", phase}});
    };
    // Both checks may add a reason under the same code; the phase parameter tells them apart.
    check(result.maxBottomPpo2, s_.activePpo2, "bottom");
    check(result.maxDecoPpo2, s_.decoPpo2, "deco");
  }

  // Strictly beyond each depth: by the figures in the messages 30 m gives nothing, 31 m and 40 m a
  // caution, and 41 m a danger.
  void narcosis(const DivePlanResult& result) {
    const MessageParams params{{"end", result.maxEnd}};
    const std::string depth = std::to_string(result.maxEnd);
    if (result.maxEnd > kEndDangerDepth) {
      add("END_HIGH", severity::kDanger, "Equivalent narcotic depth " + depth + "m is beyond 40m",
          params);
    } else if (result.maxEnd > kEndCautionDepth) {
      add("END_HIGH", severity::kCaution, "Equivalent narcotic depth " + depth + "m is beyond 30m",
          params);
    }
  }

  // Like the ppO2, judged on the rounded figure: 5.204 g/L is shown as 5.20 and adds nothing,
  // while 5.206 becomes 5.21 and is a caution.
  void density(const DivePlanResult& result) {
    const double figure = shown(result.maxGasDensity);
    const MessageParams params{{"density", figure}};
    const std::string text = formatMessageFixed(figure, 2);
    if (figure > kDangerousGasDensity) {
      add("GAS_DENSITY_HIGH", severity::kDanger, "Gas density " + text + " g/L is above 6.2 g/L",
          params);
    } else if (figure > kElevatedGasDensity) {
      add("GAS_DENSITY_HIGH", severity::kCaution, "Gas density " + text + " g/L is above 5.2 g/L",
          params);
    }
  }

  Verdict finish() {
    // Dangers move to the front. The sort is stable, so within a level the reasons keep the order
    // in which the checks added them.
    std::stable_sort(verdict_.reasons.begin(), verdict_.reasons.end(),
                     [](const VerdictReason& a, const VerdictReason& b) {
                       return a.level == severity::kDanger && b.level != severity::kDanger;
                     });
    // Relies on the sort above: the first reason now has the worst level. No reasons at all means
    // the plan is fine.
    verdict_.level = verdict_.reasons.empty() ? severity::kFine : verdict_.reasons.front().level;
    // A member is not moved on return by itself, so without std::move the verdict would be copied.
    return std::move(verdict_);
  }

 private:
  const PlannerSettings& s_;
  Verdict verdict_;
};

}  // namespace

// The order of the calls sets the order of reasons within a level, starting with the plan's own
// messages. The oxygen check reads the residual and total fields, so they must be filled in before
// this runs.
Verdict judgePlan(const DivePlanResult& result, const DivePlanInput& input) {
  Judge judge(input);
  judge.messages(result);
  judge.emergency(result);
  judge.bailout(result);
  judge.oxygen(result);
  judge.ppo2(result);
  judge.narcosis(result);
  judge.density(result);
  return judge.finish();
}

// Needs the dive's own CNS and OTU figures to be in the result already. A previous dive that is
// not given counts as 0, and a missing interval as no time at the surface.
void carryPreviousDiveOxygen(DivePlanResult& result, const DivePlanInput& input) {
  const double interval = input.surfaceIntervalMinutes.value_or(0);
  result.residualCnsPercent =
      plan::toWhole(residualCns(input.previousDiveCnsPercent.value_or(0), interval));
  result.residualOtu = plan::toWhole(residualOtu(input.previousDiveOtu.value_or(0), interval));
  // Adds the whole numbers, not the exact ones, so the total is the sum of the two parts shown: 12
  // left over and 30 from this dive make 42.
  result.totalCnsPercent = result.residualCnsPercent + result.cnsOxygenPercent;
  result.totalOtu = result.residualOtu + result.otuUnits;
}

}  // namespace vodozor
