/*
 * Rebuilds a logged dive as a rising list of points and loads tissues and oxygen along it,
 * measuring every point against its ceiling. Samples and gas switches are first merged into one
 * timeline; the walk then steps through it segment by segment, each segment breathed on the gas of
 * the point it starts from. A full replay walks to the last sample. A replan cuts the same walk at
 * a chosen minute and hands the tissues, oxygen and gas found there to the planner as its start.
 * The dive and the settings must be checked before the walk, which indexes samples and gases
 * without tests of its own.
 */
#include "vodozor/replay.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "plan_validation.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/oxygen.hpp"

namespace vodozor {
namespace {

PlanMessage replayError(std::string code, std::string message, MessageParams params) {
  PlanMessage error;
  error.type = "error";
  error.code = std::move(code);
  error.message = std::move(message);
  error.params = std::move(params);
  return error;
}

// One point of the replayed profile: a sample, the start at the surface, or a gas switch between
// two samples. `gas` is breathed from this point to the next.
struct TimelinePoint {
  double time = 0;
  double depth = 0;
  // Index into the dive's gases, not an id.
  std::size_t gas = 0;
};

// Depth on the straight line between two points. From 20 m at minute 10 to 12 m at minute 14,
// minute 11 gives 20 - 8 * 1 / 4 = 18 m. When no time passes between the points the target depth
// comes back, which also avoids a division by zero.
double interpolate(const TimelinePoint& from, double toTime, double toDepth, double time) {
  if (!(toTime > from.time)) return toDepth;
  return from.depth + (toDepth - from.depth) * (time - from.time) / (toTime - from.time);
}

// Merges samples and switches into points in time order, and fills `switches` with the changes
// that really alter the gas.
std::vector<TimelinePoint> timeline(const LoggedDive& dive, std::vector<GasSwitch>& switches) {
  std::vector<LoggedSwitch> changes = dive.switches;
  // Stable, so of several changes at the same minute the one logged last decides the gas.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const LoggedSwitch& a, const LoggedSwitch& b) { return a.time < b.time; });
  std::vector<TimelinePoint> points;
  points.reserve(dive.samples.size() + changes.size() + 1);
  std::size_t gas = dive.firstGas;
  const auto change = [&](std::size_t to, double time, double depth) {
    // A change to the gas already breathed is not reported, though between two samples it still
    // adds a point.
    if (to == gas) return;
    const LoggedGas& from = dive.gases[gas];
    const LoggedGas& next = dive.gases[to];
    switches.push_back({depth, time, from.id, from.name, next.id, next.name});
    gas = to;
  };
  // Sample times are 0 or more and rising (checked when the log was read): the profile starts at
  // minute 0, at the surface unless the first sample is at minute 0. Changes up to then set the
  // gas it starts on.
  std::size_t c = 0;
  while (c < changes.size() && changes[c].time <= 0) gas = changes[c++].gas;
  // Needs at least one sample. Either this point or a sample at minute 0 comes first, so
  // points.back() in the loop below has something to read.
  if (dive.samples.front().time > 0) points.push_back({0, 0, gas});
  for (const LoggedSample& sample : dive.samples) {
    // A change between two samples gets a point of its own: with 30 m at minute 10 and 20 m at
    // minute 12, a switch at minute 11 lands at 25 m. Two changes at the same minute give two
    // points with no time between them, which the walk passes over without loading.
    while (c < changes.size() && changes[c].time < sample.time) {
      const double time = changes[c].time;
      // Every change left lies after minute 0, so after the point before this sample.
      const double depth = interpolate(points.back(), sample.time, sample.depth, time);
      // The gas changes before the point is added, because a point carries the gas breathed after
      // it.
      change(changes[c++].gas, time, depth);
      points.push_back({time, depth, gas});
    }
    // A change exactly on a sample needs no extra point; it only sets the gas that the sample's
    // own point will carry.
    while (c < changes.size() && changes[c].time == sample.time) {
      change(changes[c++].gas, sample.time, sample.depth);
    }
    points.push_back({sample.time, sample.depth, gas});
  }
  return points;
}

// The profile cut at `minute`, ending with a point interpolated there.
void cutAt(std::vector<TimelinePoint>& points, double minute) {
  // Starts at 1, so the first point stays whatever the minute. A minute past the last point leaves
  // the profile whole.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].time < minute) continue;
    if (points[i].time > minute) {
      const double depth = interpolate(points[i - 1], points[i].time, points[i].depth, minute);
      // The segment is still breathed on the gas of the point before it, so the cut point takes
      // that gas and not the one that points[i] would switch to. A point exactly at the minute is
      // kept with its own gas, already switched.
      points[i] = {minute, depth, points[i - 1].gas};
    }
    points.resize(i + 1);
    return;
  }
}

// What the walk leaves behind: the replay for the caller, plus the unrounded tissue and oxygen
// load and the gas index that a replan starts from.
struct Walk {
  LoggedDiveReplay replay;
  TissueState state;
  OxygenExposure exposure;
  std::size_t gas = 0;  // breathed at the last point
};

// Goes through the points in order, loading the segment that leads to each one and then judging
// the point with the tissues as they are on arrival. With `until` the profile is cut first, so its
// last point lies at that minute.
Walk walk(const LoggedDive& dive, const PlannerSettings& settings, const Environment& environment,
          std::optional<double> until) {
  Walk result;
  LoggedDiveReplay& replay = result.replay;
  replay.dive = dive.index;
  replay.dateTime = dive.dateTime;
  replay.gases = dive.gases;
  std::vector<TimelinePoint> points = timeline(dive, replay.gasSwitches);
  if (until) {
    cutAt(points, *until);
    // The timeline listed the switches of the whole dive. One exactly at the minute stays, to
    // agree with the cut, which keeps that point on its new gas.
    std::erase_if(replay.gasSwitches, [&](const GasSwitch& s) { return s.time > *until; });
  }

  double deepestTime = 0;
  for (const TimelinePoint& point : points) {
    // With >= the last of several equally deep points wins: 30 m at minutes 5 and 20 gives minute
    // 20, so decompression time is not counted before the final visit to the greatest depth.
    if (point.depth >= replay.maxDepth) {
      replay.maxDepth = point.depth;
      deepestTime = point.time;
    }
  }

  const double gfLow = settings.gfLow;
  const double gfHigh = settings.gfHigh;
  std::vector<GasMix> mixes;
  for (const LoggedGas& logged : dive.gases) {
    // Same order as dive.gases, so one index serves both lists.
    mixes.push_back(createGasMix(logged.o2, logged.he, true, false));
  }
  TissueState& state = result.state;
  state = createTissueState(environment);
  // Deepest first stop found so far, from which the gradient factor slope runs. It never gets
  // shallower during the walk.
  double anchor = 0;
  double depthTime = 0;
  bool obligation = false;  // at the previous point, at GF High
  double anchorBefore = 0;
  replay.points.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TimelinePoint& point = points[i];
    const LoggedGas& logged = dive.gases[point.gas];
    if (i > 0) {
      const TimelinePoint& from = points[i - 1];
      const LoggedGas& breathed = dive.gases[from.gas];
      const GasMix& gas = mixes[from.gas];
      const double minutes = point.time - from.time;
      if (!(minutes > 0)) {
        // A cut exactly at a point: nothing to load.
      } else if (point.depth == from.depth) {
        state = loadConstantDepth(state, point.depth, minutes, gas, environment);
      } else {
        // The load takes a speed without a sign; this one makes the change last as long as the log
        // says. From 30 m to 24 m in 2 minutes is 3 m/min.
        const double rate = std::abs(point.depth - from.depth) / minutes;
        state = loadDepthChange(state, from.depth, point.depth, rate, gas, environment);
      }
      // On a straight segment the mean depth times the minutes is the exact share of the average:
      // 30 m to 10 m in 4 minutes adds 20 * 4 = 80. Oxygen is counted at the same mean depth.
      const double mean = (from.depth + point.depth) / 2;
      result.exposure.accrue(partialPressureO2(breathed.o2, mean), minutes);
      depthTime += mean * minutes;
      // `obligation` and `anchorBefore` still belong to the point where the segment starts, as
      // they are updated at the end of the loop. A segment counts as decompression when it starts
      // after the deepest point, with a ceiling, and no deeper than the first stop.
      if (from.time >= deepestTime && obligation && from.depth <= anchorBefore) {
        replay.decoTime += minutes;
      }
    }
    anchor =
        std::max(anchor, firstStopDepth(state, gfLow, settings.decoStopsDistance, environment));
    // Without a first stop there is no slope to follow, so GF High applies at every depth.
    const double gf =
        anchor > 0 ? gradientFactorAtDepth(point.depth, anchor, gfLow, gfHigh) : gfHigh;
    ReplayPoint out;
    out.time = point.time;
    out.depth = point.depth;
    out.gasId = logged.id;
    out.gasName = logged.name;
    out.ceiling = ceilingDepth(state, gf, environment);
    out.ceilingViolated = point.depth < out.ceiling;
    out.gradientFactor = gradientFactorReached(state, point.depth, environment);
    out.ppo2 = partialPressureO2(logged.o2, point.depth);
    replay.maxGradientFactor = std::max(replay.maxGradientFactor, out.gradientFactor);
    replay.maxPpo2 = std::max(replay.maxPpo2, out.ppo2);
    if (out.ceilingViolated) {
      const double excess = out.ceiling - point.depth;
      // `out` is not in the list yet, so back() is the previous point. Neighbouring violations
      // thus join into one run: depths of 5 m and 6 m under ceilings of 6 m and 9 m give one run
      // with an excess of 3 m and a deepest ceiling of 9 m.
      const bool continues = i > 0 && replay.points.back().ceilingViolated;
      if (!continues) replay.ceilingViolations.push_back({point.time, point.time, 0, 0});
      CeilingViolation& run = replay.ceilingViolations.back();
      run.endTime = point.time;
      run.maxExcess = std::max(run.maxExcess, excess);
      run.deepestCeiling = std::max(run.deepestCeiling, out.ceiling);
    }
    replay.points.push_back(std::move(out));
    // Judged at GF High and not on the slope: the question is whether the diver could surface
    // directly from here.
    obligation = ceilingDepth(state, gfHigh, environment) > 0;
    anchorBefore = anchor;
    result.gas = point.gas;
  }

  replay.runtime = points.back().time;
  replay.avgDepth = replay.runtime > 0 ? depthTime / replay.runtime : 0;
  replay.firstStopDepth = anchor;
  replay.surfacingGradientFactor = gradientFactorReached(state, 0, environment);
  // Only the replay gets rounded figures; the exposure keeps its fractions for a replan.
  replay.cnsOxygenPercent = saturatingInt(roundHalfUp(result.exposure.cns));
  replay.otuUnits = saturatingInt(roundHalfUp(result.exposure.otu));
  replay.finalTissueState = state;

  // The time of the cut when there is one, so later pressure readings are left out.
  const double end = points.back().time;
  for (std::size_t t = 0; t < dive.tanks.size(); ++t) {
    const LoggedTank& tank = dive.tanks[t];
    ReplayTank out;
    out.tankId = tank.id;
    if (tank.gas) {
      out.gasId = dive.gases[*tank.gas].id;
      out.gasName = dive.gases[*tank.gas].name;
    }
    out.volume = tank.volume;
    std::optional<double> first;
    std::optional<double> last;
    for (const LoggedSample& sample : dive.samples) {
      if (sample.time > end) break;
      for (const LoggedPressure& pressure : sample.pressures) {
        if (pressure.tank != t) continue;
        if (!first) first = pressure.pressure;
        last = pressure.pressure;
      }
    }
    // The pressure logged for the tank goes before the first reading among the samples.
    out.startPressure = tank.startPressure ? tank.startPressure : first;
    // A replay cut short ends with the last pressure read by then.
    out.endPressure = tank.endPressure && !until ? tank.endPressure : last;
    if (out.startPressure && out.endPressure) {
      // From 200 down to 80 in a 12 litre tank is 120 used, or 1440 litres. If either end is
      // unknown, both results stay empty.
      out.usedPressure = *out.startPressure - *out.endPressure;
      if (out.volume) out.usedLitres = *out.volume * *out.usedPressure;
    }
    replay.tanks.push_back(std::move(out));
  }
  return result;
}

// The dive of that number from the log's text, or the reason it cannot be replayed.
std::optional<LoggedDive> chooseDive(std::string_view text, int number,
                                     std::vector<PlanMessage>& errors, std::string& format) {
  DiveLog log = readDiveLog(text);
  // Set before the checks, so that a refused log still reports its format.
  format = log.format;
  if (!log.errors.empty()) {
    errors = std::move(log.errors);
    return std::nullopt;
  }
  const int count = static_cast<int>(log.dives.size());
  // Dives are numbered from 1, while the list starts at 0.
  if (number < 1 || number > count) {
    errors.push_back(replayError("LOG_DIVE_NOT_FOUND",
                                 "The file has no dive " + std::to_string(number) + ": it holds " +
                                     std::to_string(count) + (count == 1 ? " dive" : " dives"),
                                 {{"dive", number}, {"count", count}}));
    return std::nullopt;
  }
  LoggedDive& dive = log.dives[static_cast<std::size_t>(number - 1)];
  if (!dive.errors.empty()) {
    errors = std::move(dive.errors);
    return std::nullopt;
  }
  // `dive` refers into the local log, so its content is moved out before the log is destroyed.
  return std::move(dive);
}

}  // namespace

// A dive that carries errors is refused before the settings are looked at, and neither case
// reaches the walk.
LoggedDiveReplay replayLoggedDive(const LoggedDive& dive, const PlannerSettings& settings,
                                  const Environment& environment) {
  LoggedDiveReplay replay;
  replay.dive = dive.index;
  if (!dive.errors.empty()) {
    replay.isValid = false;
    replay.errors = dive.errors;
    return replay;
  }
  std::vector<PlanMessage> problems = validateSettings(settings, environment);
  if (!problems.empty()) {
    replay.isValid = false;
    replay.errors = std::move(problems);
    return replay;
  }
  return walk(dive, settings, environment, std::nullopt).replay;
}

LoggedDiveReplay replayLoggedDive(std::string_view log, int dive, const PlannerSettings& settings,
                                  const Environment& environment) {
  std::vector<PlanMessage> errors;
  std::string format;
  const auto chosen = chooseDive(log, dive, errors, format);
  if (!chosen) {
    LoggedDiveReplay replay;
    replay.isValid = false;
    replay.format = format;
    replay.dive = dive;
    replay.errors = std::move(errors);
    return replay;
  }
  LoggedDiveReplay replay = replayLoggedDive(*chosen, settings, environment);
  replay.format = format;
  return replay;
}

// Walks the dive to the given minute and plans the ascent from there. Every refusal returns early
// with isValid false and a reason, leaving the plan uncalculated.
LoggedDiveReplan replanFromLoggedDive(std::string_view log, int dive, double minute,
                                      const std::optional<std::vector<Tank>>& tanks,
                                      const PlannerSettings& settings,
                                      const Environment& environment) {
  LoggedDiveReplan replan;
  replan.minute = minute;
  std::string format;
  const auto chosen = chooseDive(log, dive, replan.errors, format);
  if (chosen && replan.errors.empty()) replan.errors = validateSettings(settings, environment);
  if (!chosen || !replan.errors.empty()) {
    replan.isValid = false;
    return replan;
  }
  const double runtime = chosen->samples.back().time;
  // Both ends are allowed. Written as a negation so that a minute that is not a number is refused
  // too.
  if (!(minute >= 0 && minute <= runtime)) {
    replan.isValid = false;
    replan.errors.push_back(replayError("REPLAN_MINUTE_OUT_OF_RANGE",
                                        "Minute " + formatShortest(minute) +
                                            " is not within the logged dive (0 to " +
                                            formatShortest(runtime) + " minutes)",
                                        {{"minute", minute}, {"runtime", runtime}}));
    return replan;
  }
  Walk state = walk(*chosen, settings, environment, minute);
  const ReplayPoint& at = state.replay.points.back();
  replan.depth = at.depth;
  replan.gasId = at.gasId;
  if (!(at.depth > 0)) {
    replan.isValid = false;
    replan.errors.push_back(replayError("REPLAN_AT_SURFACE",
                                        "At minute " + formatShortest(minute) +
                                            " the diver was at the surface: there is no ascent "
                                            "to plan",
                                        {{"minute", minute}}));
    return replan;
  }

  // No descent, no bottom time and no surface interval: the plan begins at the current depth with
  // the tissues and oxygen exactly as the walk left them.
  DivePlanInput input;
  input.maxDepth = at.depth;
  input.bottomTime = 0;
  input.skipDescent = true;
  input.diverProfile = settings;
  input.environment = environment;
  input.previousDiveTissues = state.state;
  input.surfaceIntervalMinutes = 0;
  input.previousDiveCnsPercent = state.exposure.cns;
  input.previousDiveOtu = state.exposure.otu;
  if (tanks) {
    input.tanks = *tanks;
  } else {
    const LoggedGas& current = chosen->gases[state.gas];
    // The gas being breathed goes first in the tank list, the others follow in log order.
    std::vector<std::size_t> order{state.gas};
    for (std::size_t g = 0; g < chosen->gases.size(); ++g) {
      if (g != state.gas) order.push_back(g);
    }
    for (const std::size_t g : order) {
      const LoggedGas& logged = chosen->gases[g];
      // Gases with no more oxygen than the current one count as bottom gases, richer ones as
      // decompression gases. On 32, a 21 is a bottom gas and a 50 a decompression gas, each with
      // the ppO2 limit of its role.
      const bool bottom = g == state.gas || !(logged.o2 > current.o2);
      GasMix gas = createGasMix(logged.o2, logged.he, bottom, !bottom,
                                bottom ? settings.activePpo2 : settings.decoPpo2);
      gas.id = logged.id;
      gas.name = logged.name;
      double volume = kReplanDefaultVolume;
      double pressure = kReplanDefaultPressure;
      std::string id = "tank-" + logged.id;
      for (std::size_t t = 0; t < chosen->tanks.size(); ++t) {
        const LoggedTank& tank = chosen->tanks[t];
        // A tank without a gas never matches. The first tank that does match settles the id,
        // volume and pressure, and the loop ends there.
        if (tank.gas != g) continue;
        id = tank.id;
        if (tank.volume) volume = *tank.volume;
        if (tank.startPressure) pressure = *tank.startPressure;
        // The last reading by the minute replaces the start pressure. With 200 at the start and
        // readings of 150 at minute 10 and 120 at minute 20, a replan at minute 15 gets 150.
        for (const LoggedSample& sample : chosen->samples) {
          if (sample.time > minute) break;
          for (const LoggedPressure& reading : sample.pressures) {
            if (reading.tank == t) pressure = reading.pressure;
          }
        }
        break;
      }
      Tank tank = createTank(gas, volume, pressure);
      tank.id = id;
      input.tanks.push_back(std::move(tank));
    }
  }
  // The plan is calculated before the input is moved into the result.
  replan.plan = calculateDivePlan(input);
  replan.input = std::move(input);
  return replan;
}

}  // namespace vodozor
