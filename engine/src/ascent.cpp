/*
 * Plans the way from the current depth to the surface and records it as segments, chart points,
 * stops, switches and end tissues. A first leg leads to the first stop, or to the safety stop
 * depth when no decompression is due, with at most one gas switch on the way. The stops then
 * follow from deep to shallow, each leaving its tissues, gas, depth and run time to the next step.
 * Every step starts from this shared state, so the order of the calls is the order of the dive.
 */
#include "vodozor/ascent.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "plan_support.hpp"
#include "vodozor/consumption.hpp"

namespace vodozor {
namespace {

class AscentBuilder {
 public:
  // Holds references into the input, which must outlive the builder; gas, depth and tissues are
  // copied because the ascent changes them.
  explicit AscentBuilder(const FinalAscentInput& input)
      : in_(input),
        s_(input.settings),
        factors_{s_.gfLow, s_.gfHigh, in_.environment},
        gas_(input.gas),
        depth_(input.depth),
        anchor_(input.firstStop) {
    out_.tissues = input.tissues;
    out_.endTime = input.runTime;
  }

  // Moves the result out at the end, so a builder serves for one call.
  FinalAscent build() {
    std::vector<double> stops;
    if (in_.firstStop > 0) {
      stops = plan::decoStopList(in_.firstStop, depth_, s_.lastStopDepth, s_.decoStopsDistance);
      // The gradient line starts at the first stop actually listed, which need not equal the
      // requested depth.
      anchor_ = stops.front();
    }
    const double target = stops.empty() ? kSafetyStopDepth : stops.front();
    firstLeg(target);
    if (!stops.empty()) decompress(stops);
    // The exact comparison works because travel assigns its target to the depth unchanged. A dive
    // that starts shallower than the safety stop skips it.
    if (stops.empty() && depth_ == kSafetyStopDepth) safetyStop();
    // Reached below the surface only without decompression stops, since the last stop already
    // travels to 0.
    if (depth_ > 0) {
      travel(0, s_.ascentSpeedBetweenDecoStops, s_.decoSacRate, true);
    }
    out_.profilePoints.push_back({out_.endTime, 0, gas_.id, phase::kAscent, 0, std::nullopt});
    return std::move(out_);
  }

 private:
  double gfAt(double depth) const {
    return gradientFactorAtDepth(depth, anchor_, s_.gfLow, s_.gfHigh);
  }

  // Ascent from the current depth to `to` on the current gas.
  void travel(double to, double speed, double sac, bool withChart) {
    const double minutes = plan::travelMinutes(depth_, to, speed);
    const double mid = plan::midDepth(depth_, to);
    if (withChart) {
      // Sampling needs the tissues and run time from before the move, so it precedes both updates.
      plan::sampleTravel(out_.profilePoints, depth_, to, out_.endTime, minutes, out_.tissues, gas_,
                         phase::kAscent, anchor_, factors_);
    }
    out_.tissues = loadDepthChange(out_.tissues, depth_, to, speed, gas_, in_.environment);
    out_.segments.push_back({out_.endTime, out_.endTime + minutes, depth_, to, gas_.id, gas_.name,
                             phase::kAscent, gasVolumeUsed(sac, minutes, mid), mid, std::nullopt,
                             std::nullopt});
    out_.endTime += minutes;
    depth_ = to;
  }

  // Switch to `next` at the current depth; returns the minutes spent on the old gas.
  double switchGas(const GasMix& next) {
    out_.gasSwitches.push_back({depth_, out_.endTime, gas_.id, gas_.name, next.id, next.name});
    const double minutes = s_.gasSwitchDuration;
    if (minutes > 0) {
      const double gf = gfAt(depth_);
      out_.profilePoints.push_back({out_.endTime, depth_, gas_.id, phase::kGasSwitch,
                                    ceilingDepth(out_.tissues, gf, in_.environment), std::nullopt});
      out_.tissues = loadConstantDepth(out_.tissues, depth_, minutes, gas_, in_.environment);
      out_.profilePoints.push_back({out_.endTime + minutes, depth_, next.id, phase::kGasSwitch,
                                    ceilingDepth(out_.tissues, gf, in_.environment), std::nullopt});
      out_.segments.push_back({out_.endTime, out_.endTime + minutes, depth_, depth_, gas_.id,
                               gas_.name, phase::kGasSwitch,
                               gasVolumeUsed(s_.decoSacRate, minutes, depth_), depth_, std::nullopt,
                               std::nullopt, next.id, next.name});
      out_.endTime += minutes;
    }
    gas_ = next;
    return std::max(0.0, minutes);
  }

  // The richest decompression gas breathable between the target and here, at the deepest grid
  // depth within its MOD.
  std::optional<std::pair<GasMix, double>> switchOnTheWayUp(double target) const {
    std::vector<GasMix> byOxygen = in_.decoGases;
    std::stable_sort(byOxygen.begin(), byOxygen.end(),
                     [](const GasMix& a, const GasMix& b) { return a.o2 > b.o2; });
    for (const GasMix& candidate : byOxygen) {
      if (candidate.id == gas_.id) continue;
      const double mod = maxOperatingDepth(candidate.o2, s_.decoPpo2);
      if (mod >= depth_) return std::pair{candidate, depth_};
      if (mod >= target) {
        // Rounds to the shallower grid depth, so the MOD is not exceeded: 22 m with 3 m steps
        // gives 21 m. The result can pass the target: a MOD of 11 m gives 9 m, too shallow for a
        // target of 10 m, and the candidate is dropped.
        const double switchDepth = std::floor(mod / s_.decoStopsDistance) * s_.decoStopsDistance;
        if (switchDepth >= target) return std::pair{candidate, switchDepth};
      }
    }
    return std::nullopt;
  }

  void firstLeg(double target) {
    if (s_.switchDecoGasOnMod && !in_.decoGases.empty() && target < depth_) {
      if (auto chosen = switchOnTheWayUp(target)) {
        if (chosen->second < depth_) travel(chosen->second, s_.ascentSpeed, s_.sacRate, true);
        switchGas(chosen->first);
      }
    }
    if (target < depth_) travel(target, s_.ascentSpeed, s_.sacRate, true);
  }

  void decompress(const std::vector<double>& stops) {
    double carried = 0;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      const double stop = stops[i];
      const double next = i + 1 < stops.size() ? stops[i + 1] : 0;
      const double arrival = out_.endTime;
      double switchMinutes = 0;
      if (!in_.decoGases.empty()) {
        auto best = selectDecoGas(in_.decoGases, stop, s_.decoPpo2);
        const bool allowed = s_.switchDecoGasOnMod || (s_.switchDecoGasAtFirstStop && i == 0);
        if (best && best->id != gas_.id && allowed) switchMinutes = switchGas(*best);
      }
      const double gf = gfAt(stop);
      // Worked out after the switch, so the switch minutes already count towards clearing the stop
      // and the rest is on the new gas.
      double minutes = stopTimeToClear(out_.tissues, stop, next, gas_, gf, in_.environment);
      // A shorter need is no stop: the diver travels on, and a switch made here stays out of the
      // decompression totals.
      if (minutes >= 0.5) {
        out_.totalDecoTime += switchMinutes;
        out_.decoSwitchTime += switchMinutes;
        if (s_.roundStopsToMinutes) minutes = std::ceil(minutes);
        // A stop is never shorter than the one before it. With rounding, needs of 2.2 and then 1.4
        // minutes become 3 and 3, not 3 and 2.
        minutes = std::max({minutes, 1.0, carried});
        carried = minutes;
        out_.profilePoints.push_back({out_.endTime, stop, gas_.id, phase::kDecoStop,
                                      ceilingDepth(out_.tissues, gf, in_.environment),
                                      std::nullopt});
        out_.tissues = loadConstantDepth(out_.tissues, stop, minutes, gas_, in_.environment);
        out_.profilePoints.push_back({out_.endTime + minutes, stop, gas_.id, phase::kDecoStop,
                                      ceilingDepth(out_.tissues, gf, in_.environment),
                                      std::nullopt});
        // The stop's run time is the arrival, before any gas switch.
        out_.decoStops.push_back({stop, minutes, gas_.id, gas_.name, roundHalfUp(arrival)});
        out_.segments.push_back(
            {out_.endTime, out_.endTime + minutes, stop, stop, gas_.id, gas_.name, phase::kDecoStop,
             gasVolumeUsed(s_.decoSacRate, minutes, stop), stop, std::nullopt, std::nullopt});
        out_.endTime += minutes;
        out_.totalDecoTime += minutes;
        out_.decoStopTime += minutes;
      }
      if (next < stop) travel(next, s_.ascentSpeedBetweenDecoStops, s_.decoSacRate, false);
    }
  }

  // Adds run time and gas use but no decompression time.
  void safetyStop() {
    const double minutes = kSafetyStopMinutes;
    out_.profilePoints.push_back({out_.endTime, depth_, gas_.id, phase::kSafetyStop,
                                  ceilingDepth(out_.tissues, s_.gfHigh, in_.environment),
                                  std::nullopt});
    out_.tissues = loadConstantDepth(out_.tissues, depth_, minutes, gas_, in_.environment);
    out_.profilePoints.push_back({out_.endTime + minutes, depth_, gas_.id, phase::kSafetyStop,
                                  ceilingDepth(out_.tissues, s_.gfHigh, in_.environment),
                                  std::nullopt});
    out_.segments.push_back({out_.endTime, out_.endTime + minutes, depth_, depth_, gas_.id,
                             gas_.name, phase::kSafetyStop,
                             gasVolumeUsed(s_.decoSacRate, minutes, depth_), depth_, std::nullopt,
                             std::nullopt});
    out_.endTime += minutes;
  }

  const FinalAscentInput& in_;
  const PlannerSettings& s_;
  // Built from the settings and input references, so it must stay declared after them.
  plan::ChartFactors factors_;
  FinalAscent out_;
  GasMix gas_;
  double depth_;
  double anchor_;
};

}  // namespace

FinalAscent planFinalAscent(const FinalAscentInput& input) { return AscentBuilder(input).build(); }

}  // namespace vodozor
