// The open-circuit planner: validation, descent, levels (with gas switches and travel, including
// decompression on the way up to a shallower level), the final ascent and the result's assembly.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "plan_support.hpp"
#include "plan_validation.hpp"
#include "vodozor/ascent.hpp"
#include "vodozor/consumption.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/emergency.hpp"
#include "vodozor/oxygen.hpp"

namespace vodozor {
namespace {

// The first tank with the id wins; null means no tank carries it. The pointer refers into the
// given vector.
const Tank* tankWithGasId(const std::vector<Tank>& tanks, const std::string& gasId) {
  for (const auto& tank : tanks) {
    if (tank.gas.id == gasId) return &tank;
  }
  return nullptr;
}

// Walks the dive forward in time with one running state: clock, depth, breathed gas, tissues, gas
// ledger and oxygen exposure. Each phase loads the tissues, records its segment, books its gas and
// oxygen and only then moves the clock and depth, because those steps read the values from the
// phase's start. The totals accumulate, so an object serves for one run.
class OpenCircuitWalk {
 public:
  // The walk keeps references to the input and the result, so both must outlive it. factors_ is
  // built from s_ and env_, which must therefore stay declared before it.
  OpenCircuitWalk(const DivePlanInput& input, DivePlanResult& result)
      : in_(input),
        s_(input.diverProfile),
        env_(input.environment),
        factors_{s_.gfLow, s_.gfHigh, env_},
        result_(result),
        ledger_(input.tanks) {}

  // Needs at least one level, since the descent goes to the front one. The first level is dived on
  // the gas chosen at the start; a gas change is considered only from the second level on.
  void run(const std::vector<DiveLevel>& levels) {
    gas_ = firstBottomGas();
    tissues_ = plan::startingTissues(in_);
    descend(levels.front().depth);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const DiveLevel& level = levels[i];
      if (i > 0) levelGas(level);
      bottom(level, i == 0);
      if (i + 1 < levels.size() && levels[i + 1].depth != depth_) {
        travelToLevel(levels[i + 1].depth);
      }
    }
    // This is the state at the end of the last level, before the final ascent, even if an earlier
    // level was deeper.
    result_.tissueStateAtMaxDepth = tissues_;

    const double firstStop = isNoDeco(tissues_, s_.gfHigh, env_)
                                 ? 0
                                 : firstStopDepth(tissues_, s_.gfLow, s_.decoStopsDistance, env_);
    std::vector<GasMix> decoGases;
    for (const auto& tank : in_.tanks) {
      if (tank.gas.isDecoGas) decoGases.push_back(tank.gas);
    }
    // Without any deco gas the plan goes on with a warning; with deco gases of which none suits
    // the first stop it ends here with an error.
    if (s_.switchDecoGasAtFirstStop && firstStop > 0) {
      if (decoGases.empty()) {
        result_.warnings.push_back(plan::makeWarning(
            "NO_DECO_GAS_CONFIGURED",
            "\"Switch at First Stop\" is enabled but no deco gas is configured",
            "Add a deco gas to enable gas switching at the first decompression stop."));
      } else if (!selectDecoGas(decoGases, firstStop, s_.decoPpo2)) {
        result_.errors.push_back(plan::makeError(
            "DECO_GAS_PPO2_EXCEEDED",
            "No safe deco gas available at first stop (" + formatShortest(firstStop) + "m)",
            "All deco gases exceed max PPO2 (" + formatShortest(s_.decoPpo2) +
                " bar) at this depth. Either disable \"Switch at First Stop\" or add a gas with "
                "lower O2% suitable for this depth.",
            {{"depth", firstStop}, {"maxPpo2", s_.decoPpo2}}));
        // This exit skips finalAscent and assemble, so the deco times hold only stops made between
        // levels, and the oxygen figures must be filled in here for the segments recorded so far.
        result_.isValid = false;
        result_.totalDecoTime = decoTotal_;
        result_.decoStopTime = decoTotal_;
        oxygenFigures();
        return;
      }
    }

    finalAscent(firstStop, std::move(decoGases));
    assemble();
  }

 private:
  GasMix firstBottomGas() const {
    for (const auto& tank : in_.tanks) {
      if (tank.gas.isBottomGas) return tank.gas;
    }
    return in_.tanks.front().gas;  // validation guarantees a bottom gas
  }

  double ppo2(const GasMix& gas, double depth) const { return partialPressureO2(gas.o2, depth); }

  void book(const GasMix& gas, double sac, double minutes, double depth) {
    ledger_.allocateTankConsumption(gas, gasVolumeUsed(sac, minutes, depth));
  }

  void addSegment(double start, double end, double from, double to, const GasMix& gas,
                  const char* type, double sac) {
    const double avg = plan::midDepth(from, to);
    result_.segments.push_back({start, end, from, to, gas.id, gas.name, type,
                                gasVolumeUsed(sac, end - start, avg), avg, std::nullopt,
                                std::nullopt});
  }

  // Chart points at the start and end of a stay at the current depth.
  void stationaryPoints(double minutes, const TissueState& before, const char* type, double gf) {
    // Call this after the tissues are loaded but before t_ advances: the first point takes its
    // ceiling from the state before the stay, the second from the current one.
    result_.profilePoints.push_back(
        {t_, depth_, gas_.id, type, ceilingDepth(before, gf, env_), std::nullopt});
    result_.profilePoints.push_back(
        {t_ + minutes, depth_, gas_.id, type, ceilingDepth(tissues_, gf, env_), std::nullopt});
  }

  void descend(double depth) {
    descentMinutes_ = in_.skipDescent ? 0 : plan::travelMinutes(0, depth, s_.descentSpeed);
    result_.maxGasDensity = std::max(result_.maxGasDensity, gasDensity(gas_, depth));
    // A skipped descent puts the diver at depth at time zero: no tissue loading, gas, oxygen or
    // segment is recorded for it, only a chart point.
    if (in_.skipDescent) {
      depth_ = depth;
      result_.profilePoints.push_back({0, depth, gas_.id, phase::kBottom,
                                       ceilingDepth(tissues_, s_.gfLow, env_), std::nullopt});
      return;
    }
    plan::sampleTravel(result_.profilePoints, 0, depth, 0, descentMinutes_, tissues_, gas_,
                       phase::kDescent, 0, factors_);
    tissues_ = loadDepthChange(tissues_, 0, depth, s_.descentSpeed, gas_, env_);
    addSegment(0, descentMinutes_, 0, depth, gas_, phase::kDescent, s_.sacRate);
    book(gas_, s_.sacRate, descentMinutes_, depth / 2);
    oxygen_.accrue(ppo2(gas_, depth / 2), descentMinutes_);
    t_ = descentMinutes_;
    depth_ = depth;
  }

  void levelGas(const DiveLevel& level) {
    if (!level.gasId) return;
    const Tank* tank = tankWithGasId(in_.tanks, *level.gasId);
    if (!tank || tank->gas.id == gas_.id) return;
    result_.gasSwitches.push_back({depth_, t_, gas_.id, gas_.name, tank->gas.id, tank->gas.name});
    const double minutes = s_.gasSwitchDuration;
    if (minutes > 0) {
      // The diver breathes the old gas while switching, so tissues, volume and oxygen use gas_,
      // which changes only at the end.
      tissues_ = loadConstantDepth(tissues_, depth_, minutes, gas_, env_);
      addSegment(t_, t_ + minutes, depth_, depth_, gas_, phase::kGasSwitch, s_.sacRate);
      result_.segments.back().toGasId = tank->gas.id;
      result_.segments.back().toGasName = tank->gas.name;
      book(gas_, s_.sacRate, minutes, depth_);
      oxygen_.accrue(ppo2(gas_, depth_), minutes);
      t_ += minutes;
    }
    gas_ = tank->gas;
  }

  void bottom(const DiveLevel& level, bool first) {
    double minutes = level.duration;
    // With the descent counted in, 20 minutes after a 2-minute descent leave 18 at depth. A
    // descent longer than the level leaves 0, and the level then records nothing.
    if (first && s_.descentIncludedInBottomTime) minutes = std::max(0.0, minutes - descentMinutes_);
    if (!(minutes > 0)) return;
    const TissueState before = tissues_;
    tissues_ = loadConstantDepth(tissues_, depth_, minutes, gas_, env_);
    addSegment(t_, t_ + minutes, depth_, depth_, gas_, phase::kBottom, s_.sacRate);
    book(gas_, s_.sacRate, minutes, depth_);
    oxygen_.accrue(ppo2(gas_, depth_), minutes);
    result_.maxEnd = std::max(result_.maxEnd, equivalentNarcoticDepth(depth_, gas_));
    result_.maxGasDensity = std::max(result_.maxGasDensity, gasDensity(gas_, depth_));
    stationaryPoints(minutes, before, phase::kBottom, s_.gfLow);
    t_ += minutes;
  }

  // Travel from the current depth to `to` on the current gas, booked at the travel's mid-depth.
  void travel(double to, double speed, double sac, const char* type, bool chart, double anchor) {
    const double minutes = plan::travelMinutes(depth_, to, speed);
    const double mid = plan::midDepth(depth_, to);
    if (chart) {
      plan::sampleTravel(result_.profilePoints, depth_, to, t_, minutes, tissues_, gas_, type,
                         anchor, factors_);
    }
    tissues_ = loadDepthChange(tissues_, depth_, to, speed, gas_, env_);
    addSegment(t_, t_ + minutes, depth_, to, gas_, type, sac);
    book(gas_, sac, minutes, mid);
    oxygen_.accrue(ppo2(gas_, mid), minutes);
    t_ += minutes;
    depth_ = to;
  }

  void travelToLevel(double next) {
    // Only an ascent can be blocked: if the ceiling at the low gradient factor lies deeper than
    // the next level, stops come first. Equal depths do not get here, as run filters them out.
    if (next < depth_ && next < ceilingDepth(tissues_, s_.gfLow, env_)) {
      intermediateDecompression(next);
      return;
    }
    if (next > depth_) {
      travel(next, s_.descentSpeed, s_.sacRate, phase::kDescent, true, 0);
    } else {
      travel(next, s_.ascentSpeed, s_.sacRate, phase::kAscent, true, 0);
    }
  }

  // Stops on the way up to a level shallower than the ceiling, on the current gas.
  void intermediateDecompression(double level) {
    const double step = s_.decoStopsDistance;
    const double computedFirst = firstStopDepth(tissues_, s_.gfLow, step, env_);
    // Rounds the level up to the stop grid, so no stop is shallower than the level: with a step of
    // 3 m, a level at 10 m gives 12 m. lastStopDepth can only push this deeper.
    const double shallowest = std::max(std::ceil(level / step) * step, s_.lastStopDepth);
    std::vector<double> stops;
    for (double stop : plan::decoStopList(computedFirst, depth_, shallowest, step)) {
      if (stop >= level) stops.push_back(stop);
    }
    // With no stop on the grid the diver waits at the current depth instead of rising through the
    // ceiling.
    if (stops.empty()) stops.push_back(depth_);
    const double anchor = stops.front();
    if (anchor < depth_) {
      travel(anchor, s_.ascentSpeed, s_.sacRate, phase::kAscent, true, anchor);
    }
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const double stop = stops[i];
      const double next = i + 1 < stops.size() ? stops[i + 1] : level;
      const double gf = gradientFactorAtDepth(stop, anchor, s_.gfLow, s_.gfHigh);
      double minutes = stopTimeToClear(tissues_, stop, next, gas_, gf, env_);
      // Less than half a minute counts as clear and records no stop. From there on a stop lasts at
      // least 1 minute: 0.7 becomes 1, and 2.3 becomes 3 with rounding to minutes or stays 2.3
      // without.
      if (minutes >= 0.5) {
        if (s_.roundStopsToMinutes) minutes = std::ceil(minutes);
        minutes = std::max(minutes, 1.0);
        const TissueState before = tissues_;
        tissues_ = loadConstantDepth(tissues_, stop, minutes, gas_, env_);
        book(gas_, s_.decoSacRate, minutes, stop);
        oxygen_.accrue(ppo2(gas_, stop), minutes);
        // The stop's start is rounded to a whole minute here, while the segment below keeps the
        // exact time; both need t_ from before the stop.
        result_.decoStops.push_back({stop, minutes, gas_.id, gas_.name, roundHalfUp(t_)});
        addSegment(t_, t_ + minutes, stop, stop, gas_, phase::kDecoStop, s_.decoSacRate);
        stationaryPoints(minutes, before, phase::kDecoStop, gf);
        t_ += minutes;
        decoTotal_ += minutes;
      }
      if (next < stop) {
        travel(next, s_.ascentSpeedBetweenDecoStops, s_.decoSacRate, phase::kAscent, false, 0);
      }
    }
    if (depth_ > level) {
      travel(level, s_.ascentSpeedBetweenDecoStops, s_.decoSacRate, phase::kAscent, true, 0);
    }
  }

  // planFinalAscent returns its own segments, stops, switches and chart points and is given
  // neither the ledger nor the oxygen totals, so each segment is booked here before the lists are
  // appended.
  void finalAscent(double firstStop, std::vector<GasMix> decoGases) {
    FinalAscentInput ascentInput{tissues_, depth_, gas_,      std::move(decoGases),
                                 s_,       t_,     firstStop, env_};
    FinalAscent ascent = planFinalAscent(ascentInput);
    for (const auto& segment : ascent.segments) {
      const Tank* tank = tankWithGasId(in_.tanks, segment.gasId);
      const GasMix& gas = tank ? tank->gas : gas_;
      ledger_.allocateTankConsumption(gas, segment.gasConsumed);
      oxygen_.accrue(ppo2(gas, segment.avgDepth), segment.endTime - segment.startTime);
    }
    auto append = [](auto& to, auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(result_.segments, ascent.segments);
    append(result_.decoStops, ascent.decoStops);
    append(result_.gasSwitches, ascent.gasSwitches);
    append(result_.profilePoints, ascent.profilePoints);
    t_ = ascent.endTime;
    result_.totalDecoTime = decoTotal_ + ascent.totalDecoTime;
    result_.decoStopTime = decoTotal_ + ascent.decoStopTime;
    result_.decoSwitchTime = ascent.decoSwitchTime;
    tissues_ = ascent.tissues;
  }

  // An id without a tank falls back to gas_, the gas breathed at the end of the last level.
  const GasMix& gasWithId(const std::string& id) const {
    const Tank* tank = tankWithGasId(in_.tanks, id);
    return tank ? tank->gas : gas_;
  }

  // Each segment's and chart point's ppO2, and the plan's maxima from the segments in their role:
  // bottom phases and bottom gases for the bottom figure, stops and decompression gases for the
  // decompression figure.
  void oxygenFigures() {
    result_.maxPpo2 = result_.maxBottomPpo2 = result_.maxDecoPpo2 = 0;
    for (auto& segment : result_.segments) {
      // A switch is rated by the gas being switched to, although its segment is booked on the old
      // one.
      const bool isSwitch = segment.type == phase::kGasSwitch && segment.toGasId;
      const GasMix& gas = gasWithId(isSwitch ? *segment.toGasId : segment.gasId);
      // The deeper end gives the peak: a descent from 0 to 30 m is rated at 30 m, not at its mean.
      segment.ppo2 = ppo2(gas, std::max(segment.startDepth, segment.endDepth));
      result_.maxPpo2 = std::max(result_.maxPpo2, segment.ppo2);
      // The roles can overlap: a stop on a bottom gas counts in both maxima.
      const bool bottomRole =
          segment.type == phase::kDescent || segment.type == phase::kBottom || gas.isBottomGas;
      const bool decoRole = segment.type == phase::kDecoStop || gas.isDecoGas;
      if (bottomRole) result_.maxBottomPpo2 = std::max(result_.maxBottomPpo2, segment.ppo2);
      if (decoRole) result_.maxDecoPpo2 = std::max(result_.maxDecoPpo2, segment.ppo2);
    }
    for (auto& point : result_.profilePoints)
      point.ppo2 = ppo2(gasWithId(point.gasId), point.depth);
  }

  void assemble() {
    // Merging changes the segment list, so it has to come before the figures computed from it.
    plan::mergeAscents(result_.segments, &PlanSegment::gasId);
    oxygenFigures();
    result_.totalRuntime = plan::toWholeUp(t_);
    result_.cnsOxygenPercent = plan::toWhole(oxygen_.cns);
    result_.otuUnits = plan::toWhole(oxygen_.otu);
    result_.avgDepth = plan::timeWeightedAverageDepth(result_.segments);

    TankUsageReport usage = summarizeTankUsage(ledger_);
    result_.tankConsumption = std::move(usage.usage);
    result_.totalGasUsed = usage.totalGasUsed;
    for (auto& error : usage.errors) result_.errors.push_back(std::move(error));

    plan::checkCns(result_.cnsOxygenPercent, false, result_);
    if (result_.maxPpo2 > kDangerPpo2) {
      // The figure is rounded once and parsed back, so text and parameter agree: 1.648 gives
      // "1.65" and 1.65.
      const std::string figure = formatMessageFixed(result_.maxPpo2, 2);
      result_.errors.push_back(plan::makeError("PPO2_EXCEEDED", "Maximum PPO2 exceeded safe limits",
                                               "Max PPO2 = " + figure + " bar",
                                               {{"maxPpo2", std::stod(figure)}}));
    }
    // Set after the last source of errors above; warnings do not make a plan invalid. The
    // emergency analysis takes the result as input, so it follows.
    result_.isValid = result_.errors.empty();
    result_.emergencyAnalysis = calculateEmergencyAnalysis(result_, in_.tanks, s_);
    result_.finalTissueState = tissues_;
  }

  const DivePlanInput& in_;
  const PlannerSettings& s_;
  const Environment& env_;
  plan::ChartFactors factors_;
  DivePlanResult& result_;
  TankLedger ledger_;
  OxygenExposure oxygen_;
  TissueState tissues_;
  GasMix gas_;
  double t_ = 0;
  double depth_ = 0;
  double descentMinutes_ = 0;
  // Minutes spent at stops between levels; those of the final ascent are added in finalAscent.
  double decoTotal_ = 0;
};

}  // namespace

// Depth and bottom time are summed up before validation, so a rejected plan still reports them. A
// depth that is not finite counts as 0 and such a duration is left out, which keeps NaN out of the
// totals.
DivePlanResult calculateOCDivePlan(const DivePlanInput& input) {
  DivePlanResult result;
  const std::vector<DiveLevel> levels = plan::orderedLevels(input);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const double depth = std::isfinite(levels[i].depth) ? levels[i].depth : 0;
    result.maxDepth = i == 0 ? depth : std::max(result.maxDepth, depth);
    if (std::isfinite(levels[i].duration)) result.totalBottomTime += levels[i].duration;
  }
  result.errors = validatePlanInput(input, levels);
  if (!result.errors.empty()) {
    result.isValid = false;
    return result;
  }
  OpenCircuitWalk(input, result).run(levels);
  return result;
}

}  // namespace vodozor
