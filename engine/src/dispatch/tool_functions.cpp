// Call-dispatch entries of the calculators, display formatting and the no-decompression-limit
// estimate. Numbers the screen could not parse arrive as null (or are left out) and are read as
// NaN, which the calculators treat as invalid input.
#include <limits>
#include <optional>

#include <tuple>

#include "function_table.hpp"
#include "vodozor/calculators.hpp"
#include "vodozor/json/core.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/json/tools.hpp"
#include "vodozor/ndl_tool.hpp"
#include "vodozor/numeric.hpp"
#include "vodozor/successive_dives.hpp"

namespace vodozor::dispatch {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double numberOrNaN(const Arguments& args, std::string_view name) { return args.number(name, kNaN); }

std::string textOr(const Arguments& args, std::string_view name, const std::string& fallback) {
  const json_read::Object object(args.raw());
  return object.text(name, fallback);
}

bool booleanOr(const Arguments& args, std::string_view name, bool fallback) {
  const json_read::Object object(args.raw());
  return object.boolean(name, fallback);
}

int decimalsArgument(const Arguments& args) {
  const json_read::Object object(args.raw());
  const int decimals = object.integer("decimals");
  if (decimals < 0 || decimals > 20) {
    throw json_read::JsonReadError("decimals", "must lie within 0..20");
  }
  return decimals;
}

}  // namespace

void registerToolFunctions(FunctionTable& table) {
  table.add("formatDisplayFixed", {"value", "decimals"}, [](const Arguments& args) {
    return nlohmann::json(
        std::apply(formatDisplayFixed, std::tuple{args.number("value"), decimalsArgument(args)}));
  });
  table.add("formatDisplayTrimmed", {"value", "decimals"}, [](const Arguments& args) {
    return nlohmann::json(
        std::apply(formatDisplayTrimmed, std::tuple{args.number("value"), decimalsArgument(args)}));
  });

  table.add("calculateMod", {"o2", "ppo2", "environment"}, [](const Arguments& args) {
    return nlohmann::json(std::apply(
        calculateMod,
        std::tuple{numberOrNaN(args, "o2"), numberOrNaN(args, "ppo2"), args.environment()}));
  });
  table.add(
      "calculateBestMix", {"depth", "depthUnit", "ppo2", "environment"}, [](const Arguments& args) {
        return nlohmann::json(
            std::apply(calculateBestMix,
                       std::tuple{numberOrNaN(args, "depth"), textOr(args, "depthUnit", "meters"),
                                  numberOrNaN(args, "ppo2"), args.environment()}));
      });
  table.add("calculateEad", {"depth", "depthUnit", "o2", "environment"}, [](const Arguments& args) {
    return nlohmann::json(std::apply(
        calculateEad, std::tuple{numberOrNaN(args, "depth"), textOr(args, "depthUnit", "meters"),
                                 numberOrNaN(args, "o2"), args.environment()}));
  });
  table.add("calculateEnd", {"depth", "depthUnit", "o2", "he", "oxygenNarcotic", "environment"},
            [](const Arguments& args) {
              return nlohmann::json(std::apply(
                  calculateEnd,
                  std::tuple{numberOrNaN(args, "depth"), textOr(args, "depthUnit", "meters"),
                             numberOrNaN(args, "o2"), args.number("he", 0),
                             booleanOr(args, "oxygenNarcotic", true), args.environment()}));
            });
  table.add("calculateSac",
            {"tankVolume", "volumeUnit", "startPressure", "endPressure", "pressureUnit",
             "averageDepth", "depthUnit", "diveTime", "environment"},
            [](const Arguments& args) {
              SacInput input;
              input.tankVolume = numberOrNaN(args, "tankVolume");
              input.volumeUnit = textOr(args, "volumeUnit", "liters");
              input.startPressure = numberOrNaN(args, "startPressure");
              input.endPressure = numberOrNaN(args, "endPressure");
              input.pressureUnit = textOr(args, "pressureUnit", "bar");
              input.averageDepth = numberOrNaN(args, "averageDepth");
              input.depthUnit = textOr(args, "depthUnit", "meters");
              input.diveTime = numberOrNaN(args, "diveTime");
              input.environment = args.environment();
              return nlohmann::json(calculateSac(input));
            });
  table.add(
      "calculateRockBottom",
      {"maxDepth", "depthUnit", "tankVolume", "sacRate", "shareAir", "stressFactor", "ascentRate",
       "ascentRateUnit", "safetyStop", "stopDepth", "stopDuration", "environment"},
      [](const Arguments& args) {
        RockBottomInput input;
        input.maxDepth = numberOrNaN(args, "maxDepth");
        input.depthUnit = textOr(args, "depthUnit", "meters");
        input.tankVolume = numberOrNaN(args, "tankVolume");
        input.sacRate = numberOrNaN(args, "sacRate");
        input.shareAir = booleanOr(args, "shareAir", true);
        input.stressFactor = args.number("stressFactor", 2.5);
        input.ascentRate = numberOrNaN(args, "ascentRate");
        input.ascentRateUnit = textOr(args, "ascentRateUnit", "mpm");
        input.safetyStop = booleanOr(args, "safetyStop", true);
        input.stopDepth = numberOrNaN(args, "stopDepth");
        input.stopDuration = numberOrNaN(args, "stopDuration");
        input.environment = args.environment();
        return nlohmann::json(calculateRockBottom(input));
      });
  table.add("computeNitroxBlend", {"currentPressure", "currentO2", "targetPressure", "targetO2"},
            [](const Arguments& args) {
              return nlohmann::json(
                  std::apply(computeNitroxBlend,
                             std::tuple{args.number("currentPressure"), args.number("currentO2"),
                                        args.number("targetPressure"), args.number("targetO2")}));
            });
  table.add(
      "computeTrimixBlend",
      {"currentPressure", "currentO2", "currentHe", "targetPressure", "targetO2", "targetHe"},
      [](const Arguments& args) {
        return nlohmann::json(std::apply(
            computeTrimixBlend, std::tuple{args.number("currentPressure"), args.number("currentO2"),
                                           args.number("currentHe"), args.number("targetPressure"),
                                           args.number("targetO2"), args.number("targetHe")}));
      });
  table.add("blendErrorMessage", {"code"}, [](const Arguments& args) {
    return nlohmann::json(blendErrorMessage(args.text("code")));
  });
  table.add("convertUnit", {"quantity", "direction", "value"}, [](const Arguments& args) {
    return nlohmann::json(std::apply(
        convertUnit,
        std::tuple{args.text("quantity"), args.text("direction"), args.number("value")}));
  });
  table.add("estimateNoDecoLimit", {"depth", "gfHigh", "o2", "environment"},
            [](const Arguments& args) {
              return nlohmann::json(std::apply(
                  estimateNoDecoLimit, std::tuple{numberOrNaN(args, "depth"), args.number("gfHigh"),
                                                  args.number("o2"), args.environment()}));
            });

  table.add("analyzeSuccessiveDives", {"dives", "intervals", "settings", "environment"},
            [](const Arguments& args) {
              const json_read::Object object(args.raw());
              const auto dives = args.list<SuccessiveDive>("dives");
              const auto intervals = object.has("intervals")
                                         ? args.list<SurfaceIntervalEntry>("intervals")
                                         : std::vector<SurfaceIntervalEntry>{};
              const auto settings =
                  object.optionalRecord<PlannerSettings>("settings").value_or(PlannerSettings{});
              return nlohmann::json(
                  analyzeSuccessiveDives(dives, intervals, settings, args.environment()));
            });
  // Building blocks of the successive-dives analysis; settings default as in a plan input.
  const auto settingsOf = [](const Arguments& args) {
    const json_read::Object object(args.raw());
    return object.optionalRecord<PlannerSettings>("settings").value_or(PlannerSettings{});
  };
  table.add("diveLimit", {"state", "depth", "gas", "settings", "environment"},
            [settingsOf](const Arguments& args) {
              return noDecoMinutesJson(std::apply(
                  diveLimit,
                  std::tuple{args.record<TissueState>("state"), args.number("depth"),
                             args.record<GasMix>("gas"), settingsOf(args), args.environment()}));
            });
  table.add("timeAtDepth", {"duration", "depth", "settings"}, [settingsOf](const Arguments& args) {
    return nlohmann::json(std::apply(
        timeAtDepth, std::tuple{args.number("duration"), args.number("depth"), settingsOf(args)}));
  });
  table.add("simulateDive", {"state", "depth", "duration", "gas", "settings", "environment"},
            [settingsOf](const Arguments& args) {
              return nlohmann::json(std::apply(
                  simulateDive, std::tuple{args.record<TissueState>("state"), args.number("depth"),
                                           args.number("duration"), args.record<GasMix>("gas"),
                                           settingsOf(args), args.environment()}));
            });
  table.add("minimumSurfaceInterval",
            {"state", "depth", "duration", "gas", "settings", "environment"},
            [settingsOf](const Arguments& args) {
              return nlohmann::json(
                  std::apply(minimumSurfaceInterval,
                             std::tuple{args.record<TissueState>("state"), args.number("depth"),
                                        args.number("duration"), args.record<GasMix>("gas"),
                                        settingsOf(args), args.environment()}));
            });
  table.add(
      "maximumDepth", {"state", "interval", "duration", "gas", "settings", "environment"},
      [settingsOf](const Arguments& args) {
        return nlohmann::json(std::apply(
            maximumDepth, std::tuple{args.record<TissueState>("state"), args.number("interval"),
                                     args.number("duration"), args.record<GasMix>("gas"),
                                     settingsOf(args), args.environment()}));
      });
  table.add(
      "maximumTime", {"state", "interval", "depth", "gas", "settings", "environment"},
      [settingsOf](const Arguments& args) {
        return noDecoMinutesJson(std::apply(
            maximumTime, std::tuple{args.record<TissueState>("state"), args.number("interval"),
                                    args.number("depth"), args.record<GasMix>("gas"),
                                    settingsOf(args), args.environment()}));
      });
  table.add("recommendSurfaceInterval", {"raw"}, [](const Arguments& args) {
    return nlohmann::json(recommendInterval(args.number("raw")));
  });
  table.add("recommendMaximumDepth", {"raw"}, [](const Arguments& args) {
    return nlohmann::json(recommendDepth(args.number("raw")));
  });
  table.add("recommendMaximumTime", {"raw"}, [](const Arguments& args) {
    return nlohmann::json(recommendTime(args.number("raw")));
  });
  table.add("safetyMargins", {}, [](const Arguments&) {
    const auto margin = [](const SafetyMargin& m) {
      return nlohmann::json{{"percent", m.percent}, {"minimum", m.minimum}};
    };
    return nlohmann::json{{"surfaceInterval", margin(safetyMargins.surfaceInterval)},
                          {"depth", margin(safetyMargins.depth)},
                          {"time", margin(safetyMargins.time)}};
  });
}

}  // namespace vodozor::dispatch
