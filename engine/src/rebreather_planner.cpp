// The rebreather planner: input checks, the walk through the dive on the loop, and the result.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan_support.hpp"
#include "plan_validation.hpp"
#include "vodozor/consumption.hpp"
#include "vodozor/oxygen.hpp"
#include "vodozor/rebreather.hpp"

namespace vodozor {

namespace {

// Plans a dive on a closed-circuit rebreather. calculateCCRDivePlan collects input errors and
// stops if there are any; otherwise a RebreatherWalk follows the levels, the ascent and any stops,
// writing straight into the result. A travel draws its chart from the current tissues first, then
// loads them, books oxygen and exposure, adds its segment and only then moves the clock and depth.
// The totals, tank records and closing checks come last, because they read what the whole walk has
// gathered.
constexpr double kMaxHighSetpoint = 1.6;
constexpr double kMinLowSetpoint = 0.4;
constexpr double kHypoxicDiluentO2 = 16;
constexpr double kShortestChartStep = 0.01;  // m
constexpr double kMaxDiluentPpo2 = 1.6;      // bar

bool finite(double value) { return std::isfinite(value); }

// Two tank records, oxygen then diluent.
TankUsage loopTankUsage(const Tank& tank, const std::string& name, const std::string& gasName,
                        double used) {
  // Litres are volume times pressure, so a 3 L tank at 200 bar with a 50 bar reserve holds 600 L,
  // of which 450 L are usable.
  const double content = tank.volume * tank.startPressure;
  const double reserve = tank.volume * tank.reservePressure;
  const double usable = content - reserve;
  TankUsage usage;
  usage.tankId = tank.id;
  usage.tankName = name;
  usage.gasName = gasName;
  usage.gasUsed = plan::toWhole(used);
  usage.gasAvailable = plan::toWhole(content);
  usage.remaining = content - used;
  // The share is of the usable gas, not the content: 90 L out of 450 L is 20%. A tank with nothing
  // above its reserve reports 100, which also avoids dividing by zero.
  usage.percentUsed = content > reserve ? plan::toWhole(used / usable * 100) : 100;
  usage.isAdequate = used <= usable;
  usage.reserveGas = plan::toWhole(reserve);
  fillRemainingFigures(usage, content, content - used, reserve);
  return usage;
}

// Carries one dive from the surface through its levels and back. An instance serves a single run,
// since its running totals start at zero and are not reset. It keeps references to the input, the
// configuration and the result, so these must outlive it, and the configuration must have a
// diluent because the constructor dereferences it.
class RebreatherWalk {
 public:
  RebreatherWalk(const DivePlanInput& input, const CcrConfig& ccr, DivePlanResult& result)
      : in_(input),
        s_(input.diverProfile),
        env_(input.environment),
        ccr_(ccr),
        diluent_(*ccr.diluent),
        result_(result) {}

  void run(const std::vector<DiveLevel>& levels, double deepest) {
    deepest_ = deepest;
    setpoints_ = ccr_.setpoint;
    // A switch depth of 0 stands for the deepest level, so the first descent keeps the low
    // setpoint until it gets there. Only the walk's copy changes.
    if (setpoints_.switchDepth == 0) setpoints_.switchDepth = deepest;
    tissues_ = plan::startingTissues(in_);
    // The list cannot be empty here: without levels the deepest depth stays 0 and the caller has
    // already returned INVALID_DEPTH.
    firstDescent(levels.front().depth, deepest);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const DiveLevel& level = levels[i];
      // Successive levels at the same depth follow on without a travel between them.
      if (i > 0 && level.depth != depth_) levelTravel(level.depth);
      bottom(level, i == 0);
    }
    // Taken after the last level and before the ascent, because calculateBailoutPlan starts from
    // this state.
    result_.tissueStateAtMaxDepth = tissues_;
    // The high gradient factor decides whether stops are needed at all; the low one then sets the
    // depth of the first.
    const double firstStop = isNoDeco(tissues_, s_.gfHigh, env_)
                                 ? 0
                                 : firstStopDepth(tissues_, s_.gfLow, s_.decoStopsDistance, env_);
    if (firstStop > 0) {
      decompress(firstStop);
    } else {
      travel(0, s_.ascentSpeed, false, kNoAnchor);
    }
    assemble();
  }

 private:
  // An anchor is the first stop's depth, from which the gradient factor is graded. Zero means no
  // stops, and the chart then uses the low factor throughout.
  static constexpr double kNoAnchor = 0;

  double high() const { return setpoints_.highSetpoint; }
  double eqO2(double depth, double setpoint) const {
    return loopGasComposition(depth, setpoint, diluent_, env_).o2;
  }
  // The loop's mix as the tissue model and the gas figures read it: equivalentLoopGas's
  // fractions, without the id and name that no caller here needs (formatting them for every
  // metre of travel would cost more than the tissue loading itself).
  GasMix gasAt(double depth, double setpoint) const {
    const LoopComposition loop = loopGasComposition(depth, setpoint, diluent_, env_);
    GasMix gas;
    gas.o2 = loop.o2;
    gas.he = loop.he;
    gas.n2 = loop.n2;
    return gas;
  }
  double setpointFor(double depth, bool descending) const {
    return setpointAtDepth(depth, setpoints_, descending);
  }

  // Loads a travel in 1-metre steps, each with the loop mix at the step's mid-depth.
  TissueState loadTravel(TissueState state, double from, double to, double speed) const {
    const bool descending = to > from;
    double depth = from;
    // Steps end on whole metres and the last one is clamped to the target, so the exact comparison
    // does end the loop: 10.4 to 12 goes by 11, and 12 to 10.4 also goes by 11. A NaN depth would
    // never compare equal, which is why the figures are validated before the walk.
    while (depth != to) {
      const double next =
          descending ? std::min(std::floor(depth) + 1, to) : std::max(std::ceil(depth) - 1, to);
      const double mid = plan::midDepth(depth, next);
      state = loadDepthChange(state, depth, next, speed, gasAt(mid, setpointFor(mid, descending)),
                              env_);
      depth = next;
    }
    return state;
  }

  // Chart samples of a travel; the setpoint follows the depth on the first descent only.
  void sampleTravel(double from, double to, double t0, double minutes, const std::string& kind,
                    double anchor, bool setpointByDepth) {
    const double distance = std::abs(to - from);
    const plan::ChartGrid grid(from, to, t0, minutes);
    const bool descending = to > from;
    // The graded factor applies only on an ascent towards or between stops.
    const bool lowOnly = kind == phase::kDescent || anchor <= 0;
    // The chart loads its own copy in grid steps and leaves tissues_ alone. Callers must therefore
    // sample before they load the same travel into tissues_.
    TissueState state = tissues_;
    double previous = from;
    for (int j = 0; j <= grid.steps; ++j) {
      const double depth = grid.depth(j);
      const double time = grid.time(j);
      if (j > 0) {
        const double mid = plan::midDepth(previous, depth);
        const GasMix gas = gasAt(mid, setpointByDepth ? setpointFor(mid, descending) : high());
        // A step this short has hardly any depth change to derive a rate from, so its share of the
        // time is loaded at constant depth.
        if (std::abs(depth - previous) < kShortestChartStep) {
          state = loadConstantDepth(state, depth, minutes / grid.steps, gas, env_);
        } else if (minutes > 0) {
          // The rate comes from the scheduled minutes, so that the chart's loading matches its
          // time axis. The test above keeps the division away from zero.
          state = loadDepthChange(state, previous, depth, distance / minutes, gas, env_);
        }
      }
      // A point shows the setpoint at its own depth, while the loading above used the one at the
      // step's mid-depth.
      const double setpoint = setpointByDepth ? setpointFor(depth, descending) : high();
      addPoint(time, depth, kind, setpoint, lowOnly ? s_.gfLow : gfAt(depth, anchor), state);
      previous = depth;
    }
  }

  // setpointText of the setpoints in use (two at most), worded once rather than for every
  // chart point and segment.
  const std::string& label(double setpoint) {
    // An unused slot holds the value 0 with an empty text, so the text is what tells whether it is
    // filled.
    for (auto& [value, text] : labels_) {
      if (value == setpoint && !text.empty()) return text;
    }
    // The first setpoint takes slot 0 and a different one takes slot 1. A third value would
    // overwrite slot 1, and with it the text behind an earlier returned reference.
    auto& slot = labels_[labels_[0].second.empty() || labels_[0].first == setpoint ? 0 : 1];
    slot = {setpoint, plan::setpointText(setpoint)};
    return slot.second;
  }

  double gfAt(double depth, double anchor) const {
    return gradientFactorAtDepth(depth, anchor, s_.gfLow, s_.gfHigh);
  }

  void addPoint(double time, double depth, const std::string& kind, double setpoint, double gf,
                const TissueState& state) {
    // The ceiling is floored at 0, so tissues that allow surfacing never chart a negative depth.
    result_.profilePoints.push_back({time, depth, "ccr-sp-" + label(setpoint), kind,
                                     std::max(0.0, ceilingDepth(state, gf, env_)), setpoint,
                                     loopPpo2(depth, setpoint, diluent_, env_)});
  }

  // Reads t_ and depth_ as the segment's start, so callers must add the segment before they
  // advance either.
  void addSegment(double minutes, double toDepth, const std::string& kind, double consumed,
                  double avgDepth, double setpoint, double equivalentO2, std::string name = "") {
    PlanSegment segment;
    segment.startTime = t_;
    segment.endTime = t_ + minutes;
    segment.startDepth = depth_;
    segment.endDepth = toDepth;
    segment.gasId = kCcrDiluentGasId;
    segment.gasName = name.empty() ? "SP " + label(setpoint) : std::move(name);
    segment.type = kind;
    segment.gasConsumed = consumed;
    segment.avgDepth = avgDepth;
    segment.setpoint = setpoint;
    segment.equivalentO2 = equivalentO2;
    // The deeper end gives the segment's highest ppO2, since the loop follows the diluent once
    // that exceeds the setpoint.
    segment.ppo2 = loopPpo2(std::max(depth_, toDepth), setpoint, diluent_, env_);
    result_.segments.push_back(std::move(segment));
  }

  // Adds to the running oxygen total as well as returning the litres, so it must be called once
  // per leg. At 0.8 L/min, 30 minutes add 24 L.
  double breathe(double minutes) {
    const double litres = metabolicOxygen(ccr_.metabolicRate, minutes);
    oxygen_ += litres;
    return litres;
  }

  void firstDescent(double target, double deepest) {
    const double minutes = plan::travelMinutes(0, target, s_.descentSpeed);
    // Must come before loadTravel, as the samples start from the tissues at the surface.
    sampleTravel(0, target, 0, minutes, phase::kDescent, kNoAnchor, true);
    tissues_ = loadTravel(tissues_, 0, target, s_.descentSpeed);
    const double diluent = descentDiluent(0, target, env_);
    diluent_litres_ += diluent;
    const double o2 = breathe(minutes);
    const double mid = plan::midDepth(0, target);
    // The whole descent is counted at the ppO2 of its mid-depth, with the setpoint that applies
    // there.
    exposure_.accrue(loopPpo2(mid, setpointFor(mid, true), diluent_, env_), minutes);

    // These maxima are taken once, for the deepest level of the whole plan rather than this
    // descent's target, and on the high setpoint.
    const GasMix atDeepest = gasAt(deepest, high());
    equivalentO2AtMaxDepth_ = atDeepest.o2;
    result_.maxEnd = equivalentNarcoticDepth(deepest, atDeepest);
    result_.maxGasDensity = gasDensity(atDeepest, deepest);

    const double setpoint = setpointFor(target, true);
    // This segment's consumption includes the diluent added to the loop as well as the oxygen. Its
    // name shows both setpoints, such as "SP 0.7→1.3".
    addSegment(minutes, target, phase::kDescent, diluent + o2, mid, setpoint,
               eqO2(target, setpoint),
               "SP " + formatShortest(setpoints_.lowSetpoint) + "→" +
                   formatShortest(setpoints_.highSetpoint));
    t_ += minutes;
    depth_ = target;
  }

  // A travel on the high setpoint (or, going deeper, the descending rule for the tissues).
  // Returns the scheduled minutes.
  double travel(double target, double speed, bool levelDescent, double anchor,
                std::optional<double> equivalentAt = std::nullopt) {
    // Uses depth_ as the starting point, so the order below matters: chart, tissues, exposure,
    // oxygen and segment all need the old depth and time before the two are moved.
    const double minutes = plan::travelMinutes(depth_, target, speed);
    const bool deeper = target > depth_;
    sampleTravel(depth_, target, t_, minutes, deeper ? phase::kDescent : phase::kAscent, anchor,
                 false);
    tissues_ = loadTravel(tissues_, depth_, target, speed);
    const double mid = plan::midDepth(depth_, target);
    exposure_.accrue(loopPpo2(mid, high(), diluent_, env_), minutes);
    const double o2 = breathe(minutes);
    // Only a descent between levels draws diluent here; the first descent books its own.
    if (deeper && levelDescent) diluent_litres_ += descentDiluent(depth_, target, env_);
    // The segment's equivalent oxygen is that of the depth the caller names, or of the mid-depth
    // when none is given.
    addSegment(minutes, target, deeper ? phase::kDescent : phase::kAscent, o2, mid, high(),
               eqO2(equivalentAt.value_or(mid), high()));
    t_ += minutes;
    depth_ = target;
    return minutes;
  }

  // Passes the target as the depth for the equivalent mix, so the segment shows the gas of the
  // level it leads to.
  void levelTravel(double target) {
    travel(target, target > depth_ ? s_.descentSpeed : s_.ascentSpeed, true, kNoAnchor, target);
  }

  void bottom(const DiveLevel& level, bool first) {
    double minutes = level.duration;
    // At the first level t_ is exactly the descent time, so 20 minutes after a 2-minute descent
    // leave 18. A descent longer than the duration leaves 0, not a negative time.
    if (first && s_.descentIncludedInBottomTime) minutes = std::max(0.0, minutes - t_);
    const double depth = level.depth;
    const GasMix gas = gasAt(depth, high());
    const double ppo2 = loopPpo2(depth, high(), diluent_, env_);
    // A point at each end draws the level as a flat line. The second is skipped below when no time
    // passes, as it would repeat this one.
    addPoint(t_, depth, phase::kBottom, high(), s_.gfLow, tissues_);
    tissues_ = loadConstantDepth(tissues_, depth, minutes, gas, env_);
    const double o2 = breathe(minutes);
    exposure_.accrue(ppo2, minutes);
    addSegment(minutes, depth, phase::kBottom, o2, depth, high(), gas.o2);
    t_ += minutes;
    if (minutes > 0) addPoint(t_, depth, phase::kBottom, high(), s_.gfLow, tissues_);
  }

  void decompress(double firstStop) {
    // A last level at the first stop's depth starts the stops where it is, without a travel.
    if (depth_ != firstStop) travel(firstStop, s_.ascentSpeed, false, firstStop, firstStop);
    // The last stop is never shallower than one stop interval: a last stop of 3 m with 6 m spacing
    // ends at 6 m.
    const double shallowest = std::max(s_.lastStopDepth, s_.decoStopsDistance);
    const std::vector<double> stops = stopDepths(firstStop, shallowest, s_.decoStopsDistance);
    double previous = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const double stop = stops[i];
      // A stop must last until the next one can be reached; the last must clear the way to the
      // surface.
      const double next = i + 1 < stops.size() ? stops[i + 1] : 0;
      // The walk is already at the first stop when the loop begins, so this moves only between
      // stops.
      if (depth_ > stop) travel(stop, s_.ascentSpeedBetweenDecoStops, false, firstStop, stop);
      const GasMix gas = gasAt(stop, high());
      const double gf = gfAt(stop, firstStop);
      // Needs the tissues as they are on arrival, after the travel above has been loaded.
      double minutes = stopTimeToClear(tissues_, stop, next, gas, gf, env_);
      if (s_.roundStopsToMinutes) minutes = std::ceil(minutes);
      // A stop lasts at least one minute and no less than the deeper one before it. With rounding
      // on, 2.3 minutes become 3, but after a 5-minute stop they become 5.
      minutes = std::max({minutes, 1.0, previous});
      previous = minutes;
      addPoint(t_, stop, phase::kDecoStop, high(), gf, tissues_);
      tissues_ = loadConstantDepth(tissues_, stop, minutes, gas, env_);
      const double ppo2 = loopPpo2(stop, high(), diluent_, env_);
      exposure_.accrue(ppo2, minutes);
      decoTime_ += minutes;
      // The oxygen of the stop is booked by the breathe call inside this argument list.
      addSegment(minutes, stop, phase::kDecoStop, breathe(minutes), stop, high(), gas.o2);
      t_ += minutes;
      // Recorded after t_ has moved on, so the time stored is the end of the stop.
      result_.decoStops.push_back({stop, minutes, kCcrDiluentGasId,
                                   "SP " + plan::setpointText(high()) + " (" +
                                       formatShortest(roundHalfUp(gas.o2)) + "% eq.)",
                                   t_});
      addPoint(t_, stop, phase::kDecoStop, high(), gf, tissues_);
    }
    // The last leg keeps the speed used between stops; the plain ascent speed applies only up to
    // the first stop and on dives without stops.
    travel(0, s_.ascentSpeedBetweenDecoStops, false, firstStop);
  }

  // The plan's ppO2 maxima from its segments: stops for the decompression figure, the rest for
  // the bottom figure.
  void ppo2Maxima() {
    for (const auto& segment : result_.segments) {
      result_.maxPpo2 = std::max(result_.maxPpo2, segment.ppo2);
      // The reference picks the field to raise, so descents and ascents count towards the bottom
      // figure.
      double& role = segment.type == phase::kDecoStop ? result_.maxDecoPpo2 : result_.maxBottomPpo2;
      role = std::max(role, segment.ppo2);
    }
  }

  // The diluent alone at the deepest depth: above the high setpoint the loop cannot be held at
  // the setpoint (a warning); above 1.6 bar the dive cannot be made on it (an error).
  void checkDiluent(double deepest) {
    // The rounded figure is both compared and printed, so the verdict cannot disagree with the
    // number in the message.
    const double ppo2 = roundDisplayFixed(diluentPpo2(deepest, diluent_, env_), 2);
    const std::string figures = "Diluent " + diluent_.name + " has a PPO2 of " +
                                formatMessageFixed(ppo2, 2) + " bar at " + formatShortest(deepest) +
                                "m";
    // The error takes precedence, so a diluent over both limits is reported once.
    if (ppo2 > kMaxDiluentPpo2) {
      result_.errors.push_back(plan::makeError(
          "DILUENT_PPO2_EXCEEDED", figures + ", above the maximum safe PPO2 of 1.6", std::nullopt,
          {{"diluentName", diluent_.name},
           {"ppo2", ppo2},
           {"depth", deepest},
           {"maxPpo2", kMaxDiluentPpo2}}));
    } else if (ppo2 > high()) {
      result_.warnings.push_back(plan::makeWarning("DILUENT_HYPEROXIC",
                                                   figures + ", above the high setpoint " +
                                                       plan::setpointText(high()) +
                                                       ": the loop holds the diluent's PPO2",
                                                   std::nullopt,
                                                   {{"diluentName", diluent_.name},
                                                    {"ppo2", ppo2},
                                                    {"depth", deepest},
                                                    {"setpoint", high()}}));
    }
  }

  void assemble() {
    // Merging comes first because the ppO2 maxima and the average depth below read the segments.
    plan::mergeAscents(result_.segments, &PlanSegment::gasName);
    ppo2Maxima();
    result_.totalRuntime = plan::toWholeUp(t_);
    // Both figures count the minutes spent at stops only; travel to and between them is left out.
    result_.totalDecoTime = decoTime_;
    result_.decoStopTime = decoTime_;
    result_.cnsOxygenPercent = plan::toWhole(exposure_.cns);
    result_.otuUnits = plan::toWhole(exposure_.otu);
    result_.avgDepth = plan::timeWeightedAverageDepth(result_.segments);

    const TankUsage o2 = loopTankUsage(ccr_.o2Tank, "O₂ Supply", "Oxygen", oxygen_);
    const TankUsage diluent =
        loopTankUsage(ccr_.diluentTank, "Diluent", diluent_.name, diluent_litres_);
    result_.tankConsumption = {o2, diluent};
    result_.totalGasUsed = plan::toWhole(oxygen_ + diluent_litres_);
    // Whole litres for the messages; whether the gas suffices was decided in loopTankUsage on
    // unrounded figures.
    const auto usableLitres = [](const Tank& tank) {
      return plan::toWhole(tank.volume * (tank.startPressure - tank.reservePressure));
    };
    // A shortage of oxygen or diluent is a warning, so on its own it leaves the plan valid.
    if (!o2.isAdequate) {
      result_.warnings.push_back(plan::makeWarning(
          "ccr_o2_supply_insufficient",
          "O₂ supply insufficient: " + std::to_string(plan::toWhole(oxygen_)) + "L needed, " +
              std::to_string(usableLitres(ccr_.o2Tank)) + "L usable",
          std::nullopt,
          {{"needed", plan::toWhole(oxygen_)}, {"usable", usableLitres(ccr_.o2Tank)}}));
    }
    if (!diluent.isAdequate) {
      result_.warnings.push_back(plan::makeWarning(
          "ccr_diluent_insufficient",
          "Diluent insufficient: " + std::to_string(plan::toWhole(diluent_litres_)) + "L needed, " +
              std::to_string(usableLitres(ccr_.diluentTank)) + "L usable",
          std::nullopt,
          {{"needed", plan::toWhole(diluent_litres_)},
           {"usable", usableLitres(ccr_.diluentTank)}}));
    }
    plan::checkCns(exposure_.cns, true, result_);
    checkDiluent(deepest_);
    // Must follow checkDiluent, which can still add an error after the walk has finished.
    result_.isValid = result_.errors.empty();
    // The state on surfacing, unlike tissueStateAtMaxDepth, which was taken before the ascent.
    result_.finalTissueState = tissues_;
    CcrMetrics metrics;
    metrics.equivalentO2AtMaxDepth = equivalentO2AtMaxDepth_;
    metrics.totalO2Consumed = plan::toWhole(oxygen_);
    metrics.diluentName = diluent_.name;
    metrics.lowSetpoint = ccr_.setpoint.lowSetpoint;
    metrics.highSetpoint = ccr_.setpoint.highSetpoint;
    result_.ccrMetrics = metrics;
  }

  const DivePlanInput& in_;
  const PlannerSettings& s_;
  const Environment& env_;
  const CcrConfig& ccr_;
  const GasMix& diluent_;
  DivePlanResult& result_;
  SetpointConfig setpoints_;
  std::array<std::pair<double, std::string>, 2> labels_;
  TissueState tissues_;
  OxygenExposure exposure_;
  // Minutes since leaving the surface. Together with depth_, this is where the next segment
  // begins.
  double t_ = 0;
  double depth_ = 0;
  double oxygen_ = 0;
  double diluent_litres_ = 0;
  double decoTime_ = 0;
  double equivalentO2AtMaxDepth_ = 0;
  double deepest_ = 0;
};

}  // namespace

// Checks the input, then hands it to the walk. The checks add to one list instead of stopping at
// the first problem, so a caller sees several at once. A refused plan still carries its maximum
// depth, bottom time and any warnings.
DivePlanResult calculateCCRDivePlan(const DivePlanInput& input) {
  DivePlanResult result;
  result.circuitType = kClosedCircuit;
  const std::vector<DiveLevel> levels = plan::orderedLevels(input);
  double deepest = 0, totalTime = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // A non-finite depth counts as 0 here, so it cannot spoil the maximum or the messages. The
    // levels themselves stay unchanged for validateRebreatherInput to examine.
    const double depth = finite(levels[i].depth) ? levels[i].depth : 0;
    deepest = i == 0 ? depth : std::max(deepest, depth);
    if (finite(levels[i].duration)) totalTime += levels[i].duration;
  }
  result.maxDepth = deepest;
  result.totalBottomTime = totalTime;

  // Returns at once, because the checks that follow read the configuration.
  if (!input.ccrConfig) {
    result.errors.push_back(plan::makeError("NO_DILUENT", "No diluent gas defined"));
    result.isValid = false;
    return result;
  }
  const CcrConfig& ccr = *input.ccrConfig;
  const SetpointConfig& sp = ccr.setpoint;
  if (!ccr.diluent) {
    result.errors.push_back(plan::makeError("NO_DILUENT", "No diluent gas defined"));
  }
  // The limit itself is allowed: 1.6 passes and 1.61 does not. A NaN passes this comparison and is
  // caught by the setpoint check further down.
  if (sp.highSetpoint > kMaxHighSetpoint) {
    result.errors.push_back(plan::makeError(
        "ccr_setpoint_too_high",
        "High setpoint " + formatShortest(sp.highSetpoint) + " exceeds maximum safe PPO2 of 1.6",
        std::nullopt, {{"setpoint", sp.highSetpoint}, {"maxPpo2", kMaxHighSetpoint}}));
  }
  if (sp.lowSetpoint < kMinLowSetpoint) {
    result.errors.push_back(plan::makeError(
        "ccr_setpoint_too_low",
        "Low setpoint " + formatShortest(sp.lowSetpoint) +
            " is below safe hypoxia threshold of 0.4",
        std::nullopt, {{"setpoint", sp.lowSetpoint}, {"minPpo2", kMinLowSetpoint}}));
  }
  // Only a warning: the plan goes on, and the lean mix matters at the surface rather than at
  // depth.
  if (ccr.diluent && ccr.diluent->o2 < kHypoxicDiluentO2) {
    result.warnings.push_back(
        plan::makeWarning("ccr_diluent_hypoxic_at_surface",
                          "Diluent O2 (" + formatShortest(ccr.diluent->o2) +
                              "%) is hypoxic at surface — ensure pre-breathe on O2",
                          std::nullopt, {{"o2", ccr.diluent->o2}}));
  }
  // Written as a negation so that zero, negative and NaN values all fail.
  if (!(deepest > 0)) {
    result.errors.push_back(plan::makeError("INVALID_DEPTH", "Depth must be greater than 0"));
  }
  if (!(totalTime > 0)) {
    result.errors.push_back(plan::makeError("INVALID_TIME", "Bottom time must be greater than 0"));
  }
  // A setpoint that is not a positive number has no loop to plan.
  if (!(sp.lowSetpoint > 0) || !(sp.highSetpoint > 0) || !finite(sp.lowSetpoint) ||
      !finite(sp.highSetpoint)) {
    result.errors.push_back(plan::makeError("INVALID_INPUT", "Setpoints must be greater than 0"));
  }
  // Runs only on an empty list, so the assignment loses no earlier error.
  if (result.errors.empty()) result.errors = validateRebreatherInput(input, levels);
  if (!result.errors.empty()) {
    result.isValid = false;
    return result;
  }
  // The walk fills the result through a reference, adding to the warnings already there, and sets
  // isValid itself at the end.
  RebreatherWalk(input, ccr, result).run(levels, deepest);
  return result;
}

}  // namespace vodozor
