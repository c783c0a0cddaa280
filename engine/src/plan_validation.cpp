/*
 * Checks planner settings and dive input against fixed bounds and returns the broken rules as
 * error messages; an empty list means that none was broken. There are three entry points: settings
 * with surroundings, open-circuit input, and rebreather input, which has its own looser bounds and
 * a single error code. The helpers append to one shared list and do not stop at the first problem,
 * so a user sees the faults together, in the order of the checks. Only lists that are too long cut
 * their own check short. Nothing is corrected or clamped here.
 */
#include "plan_validation.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "plan_support.hpp"

namespace vodozor {
namespace {

using plan::makeError;

// The finite test is needed for infinity, which is greater than 0; NaN would already fail the
// comparison.
bool positive(double value) { return std::isfinite(value) && value > 0; }
// Greater than 0 and at most kMaxFigure.
bool usable(double value) { return positive(value) && value <= kMaxFigure; }
// Zero passes, unlike in positive(), which suits figures such as a reserve pressure or a level's
// duration.
bool nonNegative(double value) { return std::isfinite(value) && value >= 0; }

// Words the errors about single settings so that they share one form. It holds a reference to the
// caller's list, which must outlive it, and appends there directly. The caller may replace `code`,
// as the rebreather check does.
struct Checker {
  std::vector<PlanMessage>& errors;
  const char* code = "INVALID_SETTING";

  // `rule()` words the rule; it runs only for a setting that breaks it. The parameters name the
  // setting, the rule ("positive", "positiveAtMost", "atLeast", "range", "zeroOrMore") and its
  // bounds.
  template <class Rule>
  void setting(const char* name, bool ok, Rule&& rule, MessageParams params) {
    // The caller has already judged the value, so `ok` and `rule` have to state the same
    // condition; nothing here compares them.
    if (ok) return;
    // The name joins the rule and its bounds in the parameters, so the message can be worded again
    // from them without parsing the text. `params` is taken by value, which makes this change
    // local to the call.
    params["setting"] = name;
    errors.push_back(makeError(code, std::string("Setting ") + name + " must be " + rule(),
                               std::nullopt, std::move(params)));
  }
  void positiveSetting(const char* name, double value) {
    setting(name, usable(value),
            [] { return "a number greater than 0 and at most " + formatShortest(kMaxFigure); },
            {{"rule", "positiveAtMost"}, {"max", kMaxFigure}});
  }
};

// The sum is tested as well as each share: 18% oxygen with 45% helium passes at 63, while 60% with
// 50% fails at 110 although each share is in range. The remainder up to 100 is left for nitrogen.
// Zero oxygen is refused, zero helium is not.
bool validMix(const GasMix& gas) {
  return std::isfinite(gas.o2) && std::isfinite(gas.he) && gas.o2 > 0 && gas.o2 <= 100 &&
         gas.he >= 0 && gas.he <= 100 && gas.o2 + gas.he <= 100;
}

// Applies the open-circuit bounds, which also put an upper limit on figures that only need to be
// positive in the rebreather check. Each setting is judged alone, so several can be reported at
// once.
void checkSettings(const PlannerSettings& s, std::vector<PlanMessage>& errors) {
  Checker check{errors};
  check.positiveSetting("sacRate", s.sacRate);
  check.positiveSetting("decoSacRate", s.decoSacRate);
  check.positiveSetting("gfLow", s.gfLow);
  check.positiveSetting("gfHigh", s.gfHigh);
  check.positiveSetting("activePpo2", s.activePpo2);
  check.positiveSetting("decoPpo2", s.decoPpo2);
  check.positiveSetting("descentSpeed", s.descentSpeed);
  check.positiveSetting("ascentSpeed", s.ascentSpeed);
  check.positiveSetting("ascentSpeedBetweenDecoStops", s.ascentSpeedBetweenDecoStops);
  // A depth, so it is bounded by kMaxPlanDepth and not by the general kMaxFigure that
  // positiveSetting uses.
  check.setting(
      "lastStopDepth", positive(s.lastStopDepth) && s.lastStopDepth <= kMaxPlanDepth,
      [] { return "a number greater than 0 and at most " + formatShortest(kMaxPlanDepth) + "m"; },
      {{"rule", "positiveAtMost"}, {"max", kMaxPlanDepth}});
  // The lower bound is a minimum interval and not just zero, because a smaller interval means more
  // stops between the same two depths.
  check.setting("decoStopsDistance",
                std::isfinite(s.decoStopsDistance) && s.decoStopsDistance >= kMinStopInterval &&
                    s.decoStopsDistance <= kMaxPlanDepth,
                [] { return "a number of at least " + formatShortest(kMinStopInterval) + "m"; },
                {{"rule", "atLeast"}, {"min", kMinStopInterval}});
  // Zero is allowed and means that a gas switch takes no time, so the positive check would be too
  // strict here.
  check.setting(
      "gasSwitchDuration",
      nonNegative(s.gasSwitchDuration) && s.gasSwitchDuration <= kMaxGasSwitchMinutes,
      [] { return "a number from 0 to " + formatShortest(kMaxGasSwitchMinutes) + " minutes"; },
      {{"rule", "range"}, {"min", 0}, {"max", kMaxGasSwitchMinutes}});
  check.positiveSetting("emergencyStressFactor", s.emergencyStressFactor);
}

void checkTanks(const std::vector<Tank>& tanks, std::vector<PlanMessage>& errors) {
  // Too many tanks give this one error and no check of single tanks, which keeps the number of
  // messages bounded however long the list is.
  if (tanks.size() > kMaxTanks) {
    errors.push_back(makeError("TOO_MANY_TANKS",
                               "At most " + std::to_string(kMaxTanks) + " tanks are allowed",
                               std::nullopt, {{"max", static_cast<int>(kMaxTanks)}}));
    return;
  }
  for (std::size_t i = 0; i < tanks.size(); ++i) {
    const Tank& tank = tanks[i];
    // The texts are made only for a tank that fails a check.
    const auto label = [&] {
      // Tanks are counted from 1 for the reader, and the name is added only if there is one: "Tank
      // 2 (Stage)" or just "Tank 2".
      return "Tank " + std::to_string(i + 1) + (tank.name.empty() ? "" : " (" + tank.name + ")");
    };
    const auto limit = [] { return " and at most " + formatShortest(kMaxFigure); };
    const auto params = [&](const char* field) {
      // The same 1-based number as in the label, so text and parameters point to the same tank.
      // `field` tells which of the three figures failed.
      return MessageParams{{"tank", static_cast<int>(i + 1)},
                           {"tankName", tank.name},
                           {"field", field},
                           {"max", kMaxFigure}};
    };
    // The checks of one tank are independent, so a tank with a bad volume and a bad mix gives two
    // errors.
    if (!usable(tank.volume)) {
      errors.push_back(makeError("INVALID_TANK",
                                 label() + " volume must be greater than 0" + limit(), std::nullopt,
                                 params("volume")));
    }
    if (!usable(tank.startPressure)) {
      errors.push_back(makeError("INVALID_TANK",
                                 label() + " pressure must be greater than 0" + limit(),
                                 std::nullopt, params("startPressure")));
    }
    // A reserve of 0 is valid, whereas volume and start pressure must be above 0. That is why
    // usable() cannot serve here and the upper bound is tested separately.
    if (!nonNegative(tank.reservePressure) || tank.reservePressure > kMaxFigure) {
      errors.push_back(makeError("INVALID_TANK",
                                 label() + " reserve pressure must be 0 or more" + limit(),
                                 std::nullopt, params("reservePressure")));
    }
    if (!validMix(tank.gas)) {
      errors.push_back(
          makeError("INVALID_GAS",
                    label() + " gas must have more than 0% and at most 100% oxygen, 0 to 100% "
                              "helium, and at most 100% together",
                    std::nullopt, {{"tank", static_cast<int>(i + 1)}, {"tankName", tank.name}}));
    }
  }
}

// `levels` is the list to be checked, while `input` is only asked whether the diver listed any
// levels. The numbers in the messages are positions in `levels`, which can differ from the order
// in the input if the list was sorted first.
void checkLevels(const DivePlanInput& input, const std::vector<DiveLevel>& levels,
                 std::vector<PlanMessage>& errors) {
  // Tested before the single levels so that an overlong list gives one error, as with the tanks.
  if (levels.size() > kMaxLevels) {
    errors.push_back(makeError("TOO_MANY_LEVELS",
                               "At most " + std::to_string(kMaxLevels) + " levels are allowed",
                               std::nullopt, {{"max", static_cast<int>(kMaxLevels)}}));
    return;
  }
  if (input.levels.empty()) return;  // the single level is the input's depth and time
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto label = [i] { return "Level " + std::to_string(i + 1); };
    const int number = static_cast<int>(i + 1);
    if (!positive(levels[i].depth) || levels[i].depth > kMaxPlanDepth) {
      errors.push_back(makeError("INVALID_LEVEL",
                                 label() + " depth must be greater than 0 and at most " +
                                     formatShortest(kMaxPlanDepth) + "m",
                                 std::nullopt,
                                 {{"level", number}, {"field", "depth"}, {"max", kMaxPlanDepth}}));
    }
    // A level may last 0 minutes but may not have a depth of 0.
    if (!nonNegative(levels[i].duration) || levels[i].duration > kMaxLevelMinutes) {
      errors.push_back(makeError(
          "INVALID_LEVEL",
          label() + " duration must be from 0 to " + formatShortest(kMaxLevelMinutes) + " minutes",
          std::nullopt, {{"level", number}, {"field", "duration"}, {"max", kMaxLevelMinutes}}));
    }
  }
}

// Covers what the diver brings to the dive from outside: altitude, tissues left from an earlier
// dive and the time since then. The last two are optional and are skipped when absent.
void checkSurroundings(const DivePlanInput& input, std::vector<PlanMessage>& errors) {
  const double altitude = input.environment.altitude;
  // Only the upper side is bounded, so a finite altitude below sea level passes.
  if (!std::isfinite(altitude) || altitude > kMaxAltitude) {
    errors.push_back(
        makeError("INVALID_ENVIRONMENT",
                  "Altitude must be a number of at most " + formatShortest(kMaxAltitude) + "m",
                  std::nullopt, {{"field", "altitude"}, {"max", kMaxAltitude}}));
  }
  if (input.previousDiveTissues) {
    // The compartments of both gases share one flag, so a bad state gives a single error however
    // many pressures are out of range.
    bool ok = true;
    for (double p : input.previousDiveTissues->n2)
      ok = ok && nonNegative(p) && p <= kMaxTissuePressure;
    for (double p : input.previousDiveTissues->he)
      ok = ok && nonNegative(p) && p <= kMaxTissuePressure;
    if (!ok) {
      errors.push_back(makeError("INVALID_TISSUE_STATE",
                                 "Previous dive tissue pressures must be from 0 to " +
                                     formatShortest(kMaxTissuePressure) + " bar",
                                 std::nullopt,
                                 {{"field", "previousDiveTissues"}, {"max", kMaxTissuePressure}}));
    }
  }
  // A negative interval passes, as startingTissues treats it like no interval. Infinity and NaN
  // are refused.
  if (input.surfaceIntervalMinutes && !std::isfinite(*input.surfaceIntervalMinutes)) {
    errors.push_back(makeError("INVALID_TISSUE_STATE", "Surface interval must be a number",
                               std::nullopt, {{"field", "surfaceIntervalMinutes"}}));
  }
}

}  // namespace

// Serves callers that have settings but no dive yet, so depth, time, tanks and levels are not
// looked at.
std::vector<PlanMessage> validateSettings(const PlannerSettings& settings,
                                          const Environment& environment) {
  std::vector<PlanMessage> errors;
  // Only a carrier, because checkSurroundings reads the environment from a plan input.
  DivePlanInput input;
  input.diverProfile = settings;
  input.environment = environment;
  checkSurroundings(input, errors);
  checkSettings(settings, errors);
  return errors;
}

// Checks open-circuit input. The basic demands come first (depth, time, a tank, a bottom gas),
// then the upper limits and the detailed checks. Later checks run even when earlier ones failed,
// so they must cope with an empty tank list or odd figures.
std::vector<PlanMessage> validatePlanInput(const DivePlanInput& input,
                                           const std::vector<DiveLevel>& levels) {
  std::vector<PlanMessage> errors;
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too. `maxDepth <= 0` would let it through.
  if (!(input.maxDepth > 0)) {
    errors.push_back(makeError("INVALID_DEPTH", "Maximum depth must be greater than 0"));
  }
  // A plan that skips the descent may have a bottom time of 0.
  if (!(input.bottomTime > 0) && !input.skipDescent) {
    errors.push_back(makeError("INVALID_TIME", "Bottom time must be greater than 0"));
  }
  if (input.tanks.empty()) {
    errors.push_back(makeError("NO_TANKS", "At least one tank is required"));
  }
  // The first tank marked as bottom gas is used and later ones are ignored. The pointer refers
  // into input.tanks, so it stays valid for this call.
  const Tank* bottomTank = nullptr;
  for (const auto& tank : input.tanks) {
    if (tank.gas.isBottomGas) {
      bottomTank = &tank;
      break;
    }
  }
  if (!bottomTank) {
    // Gas safety is judged only when mix, depth and ppo2 limit are meaningful. If one is not, its
    // own check reports it, and a second error computed from a bad figure would only mislead.
    errors.push_back(makeError("NO_BOTTOM_GAS", "At least one tank must contain bottom gas"));
  } else if (validMix(bottomTank->gas) && positive(input.maxDepth) &&
             positive(input.diverProfile.activePpo2)) {
    const GasSafety safety =
        checkGasSafety(bottomTank->gas, input.maxDepth, input.diverProfile.activePpo2);
    if (!safety.isSafe) {
      std::string details;
      // Joins the warnings into one text, with "; " between them but not in front of the first.
      for (const auto& warning : safety.warnings) {
        details += (details.empty() ? "" : "; ") + warning;
      }
      // The depth and limit are passed on as entered, but ppo2 is rounded to two decimals for
      // display. When the gas is unsafe, `problem` names hypoxia if that flag is set, and
      // otherwise counts the gas as hyperoxic.
      errors.push_back(makeError("UNSAFE_BOTTOM_GAS",
                                 "Bottom gas " + bottomTank->gas.name + " is not safe at " +
                                     formatShortest(input.maxDepth) + "m",
                                 details,
                                 {{"gasName", bottomTank->gas.name},
                                  {"maxDepth", input.maxDepth},
                                  {"ppo2", roundDisplayFixed(safety.ppo2, 2)},
                                  {"maxPpo2", input.diverProfile.activePpo2},
                                  {"problem", safety.isHypoxic ? "hypoxic" : "hyperoxic"}}));
    }
  }

  // An infinite depth passes the first test of this function and is caught here.
  if (input.maxDepth > kMaxPlanDepth) {
    errors.push_back(makeError(
        "DEPTH_TOO_DEEP", "Maximum depth must be at most " + formatShortest(kMaxPlanDepth) + "m",
        std::nullopt, {{"max", kMaxPlanDepth}}));
  }
  if (input.bottomTime > kMaxLevelMinutes) {
    errors.push_back(
        makeError("TIME_TOO_LONG",
                  "Bottom time must be at most " + formatShortest(kMaxLevelMinutes) + " minutes",
                  std::nullopt, {{"max", kMaxLevelMinutes}}));
  }
  checkLevels(input, levels, errors);
  checkTanks(input.tanks, errors);
  checkSettings(input.diverProfile, errors);
  checkSurroundings(input, errors);
  return errors;
}

// Checks rebreather input. `input.ccrConfig` is dereferenced without a test, so it must be set
// before this is called. Compared with the open-circuit check, gradient factors and the last stop
// depth may be 0, and speeds have no upper bound.
std::vector<PlanMessage> validateRebreatherInput(const DivePlanInput& input,
                                                 const std::vector<DiveLevel>& levels) {
  constexpr const char* kCode = "INVALID_INPUT";
  std::vector<PlanMessage> errors;
  const PlannerSettings& s = input.diverProfile;
  // Settings and other faults share one code here, so callers tell them apart by the `setting`,
  // `field` or `level` parameter.
  Checker check{errors, kCode};
  const auto zeroOrMore = [] { return std::string("a number of 0 or more"); };
  // Shared by several checks. Each call gets its own copy, to which it adds the setting's name, so
  // the names do not mix.
  const MessageParams zeroOrMoreRule{{"rule", "zeroOrMore"}, {"min", 0}};
  check.setting("metabolicRate", nonNegative(input.ccrConfig->metabolicRate), zeroOrMore,
                zeroOrMoreRule);
  // Speeds must be above 0 and not merely non-negative, because travelMinutes divides by them. The
  // pairs keep each name next to its value, so an error cannot name the wrong speed.
  for (const auto& [name, speed] :
       {std::pair{"descentSpeed", s.descentSpeed}, std::pair{"ascentSpeed", s.ascentSpeed},
        std::pair{"ascentSpeedBetweenDecoStops", s.ascentSpeedBetweenDecoStops}}) {
    check.setting(name, positive(speed), [] { return std::string("a number greater than 0"); },
                  {{"rule", "positive"}});
  }
  check.setting("decoStopsDistance",
                std::isfinite(s.decoStopsDistance) && s.decoStopsDistance >= kMinStopInterval,
                [] { return "a number of at least " + formatShortest(kMinStopInterval) + "m"; },
                {{"rule", "atLeast"}, {"min", kMinStopInterval}});
  check.setting("gfLow", nonNegative(s.gfLow), zeroOrMore, zeroOrMoreRule);
  check.setting("gfHigh", nonNegative(s.gfHigh), zeroOrMore, zeroOrMoreRule);
  // A last stop of 0 m is accepted here, hence the "range" rule in place of the open-circuit
  // "positiveAtMost".
  check.setting("lastStopDepth", nonNegative(s.lastStopDepth) && s.lastStopDepth <= kMaxPlanDepth,
                [] { return "a number from 0 to " + formatShortest(kMaxPlanDepth) + "m"; },
                {{"rule", "range"}, {"min", 0}, {"max", kMaxPlanDepth}});
  check.setting("switchDepth", nonNegative(input.ccrConfig->setpoint.switchDepth), zeroOrMore,
                zeroOrMoreRule);

  const double altitude = input.environment.altitude;
  if (!std::isfinite(altitude) || altitude > kMaxAltitude) {
    errors.push_back(makeError(
        kCode, "Altitude must be a number of at most " + formatShortest(kMaxAltitude) + "m",
        std::nullopt, {{"field", "altitude"}, {"max", kMaxAltitude}}));
  }
  // As on open circuit, an overlong list gives one error and its levels are not examined.
  if (levels.size() > kMaxLevels) {
    errors.push_back(
        makeError(kCode, "At most " + std::to_string(kMaxLevels) + " levels are allowed",
                  std::nullopt, {{"field", "levels"}, {"max", static_cast<int>(kMaxLevels)}}));
  } else {
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const auto label = [i] { return "Level " + std::to_string(i + 1); };
      const int number = static_cast<int>(i + 1);
      // Depth has only an upper bound here, so the wording asks for a number of at most the
      // maximum and does not mention zero.
      if (!std::isfinite(levels[i].depth) || levels[i].depth > kMaxPlanDepth) {
        errors.push_back(makeError(
            kCode,
            label() + " depth must be a number of at most " + formatShortest(kMaxPlanDepth) + "m",
            std::nullopt, {{"level", number}, {"field", "depth"}, {"max", kMaxPlanDepth}}));
      }
      if (!nonNegative(levels[i].duration) || levels[i].duration > kMaxLevelMinutes) {
        errors.push_back(makeError(
            kCode,
            label() + " duration must be from 0 to " + formatShortest(kMaxLevelMinutes) +
                " minutes",
            std::nullopt, {{"level", number}, {"field", "duration"}, {"max", kMaxLevelMinutes}}));
      }
    }
  }
  // Pressures need only be finite and not negative; unlike checkSurroundings, this sets no
  // maximum. One error again stands for all compartments.
  if (input.previousDiveTissues) {
    bool ok = true;
    for (double p : input.previousDiveTissues->n2) ok = ok && nonNegative(p);
    for (double p : input.previousDiveTissues->he) ok = ok && nonNegative(p);
    if (!ok) {
      errors.push_back(makeError(kCode, "Previous dive tissue pressures must be 0 or more",
                                 std::nullopt, {{"field", "previousDiveTissues"}, {"min", 0}}));
    }
  }
  return errors;
}

}  // namespace vodozor
