// The environment, conversion, gas and tissue-model functions, callable by name.
#include <string>

#include "function_table.hpp"
#include "vodozor/ceiling.hpp"
#include "vodozor/conversions.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/json/core.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor::dispatch {

namespace {

using json = nlohmann::json;
using json_read::JsonReadError;

double percent(const Arguments& args, const char* name) {
  const double value = args.number(name);
  if (value < 0 || value > 100) throw JsonReadError(name, "must be between 0 and 100");
  return value;
}

struct Mix {
  double o2;
  double he;
};

Mix mixArguments(const Arguments& args) {
  const Mix mix{percent(args, "o2"), percent(args, "he")};
  if (mix.o2 + mix.he > 100) throw JsonReadError("he", "plus o2 must not exceed 100");
  return mix;
}

TissueState state(const Arguments& args) { return args.record<TissueState>("state"); }
GasMix gas(const Arguments& args) { return args.record<GasMix>("gas"); }

void registerEnvironmentFunctions(FunctionTable& table) {
  table.add("surfacePressure", {"altitude"},
            [](const Arguments& args) -> json { return surfacePressure(args.number("altitude")); });
  table.add("waterPressureFactor", {"waterType"}, [](const Arguments& args) -> json {
    return waterPressureFactor(args.text("waterType"));
  });
  table.add("depthToPressure", {"depth", "surface", "factor"}, [](const Arguments& args) -> json {
    return depthToPressure(args.number("depth"), args.number("surface", kSeaLevelPressure),
                           args.number("factor", kSaltWaterFactor));
  });
  table.add(
      "pressureToDepth", {"pressure", "surface", "factor"}, [](const Arguments& args) -> json {
        return pressureToDepth(args.number("pressure"), args.number("surface", kSeaLevelPressure),
                               args.positiveNumber("factor", kSaltWaterFactor));
      });
  table.add("inspiredInertPressure", {"fraction", "ambient"}, [](const Arguments& args) -> json {
    return inspiredInertPressure(args.number("fraction"), args.number("ambient"));
  });
}

void registerConversionFunctions(FunctionTable& table) {
  table.add("metersToFeet", {"meters"}, [](const Arguments& args) -> json {
    return conversions::metersToFeet(args.number("meters"));
  });
  table.add("feetToMeters", {"feet"}, [](const Arguments& args) -> json {
    return conversions::feetToMeters(args.number("feet"));
  });
  table.add("barToPsi", {"bar"}, [](const Arguments& args) -> json {
    return conversions::barToPsi(args.number("bar"));
  });
  table.add("psiToBar", {"psi"}, [](const Arguments& args) -> json {
    return conversions::psiToBar(args.number("psi"));
  });
}

void registerGasFunctions(FunctionTable& table) {
  table.add("createGasMix", {"o2", "he", "isBottomGas", "isDecoGas", "maxPpo2"},
            [](const Arguments& args) -> json {
              const Mix mix = mixArguments(args);
              return createGasMix(mix.o2, mix.he, args.boolean("isBottomGas"),
                                  args.boolean("isDecoGas"),
                                  args.number("maxPpo2", kDefaultMaxPpo2));
            });
  table.add("gasMixName", {"o2", "he"}, [](const Arguments& args) -> json {
    const Mix mix = mixArguments(args);
    return gasMixName(mix.o2, mix.he);
  });
  table.add("maxOperatingDepth", {"o2", "maxPpo2"}, [](const Arguments& args) -> json {
    return maxOperatingDepth(percent(args, "o2"), args.number("maxPpo2", kDefaultMaxPpo2));
  });
  table.add("minimumOperatingDepth", {"o2", "minPpo2"}, [](const Arguments& args) -> json {
    return minimumOperatingDepth(percent(args, "o2"), args.number("minPpo2", kMinSafePpo2));
  });
  table.add("partialPressureO2", {"o2", "depth"}, [](const Arguments& args) -> json {
    return partialPressureO2(percent(args, "o2"), args.number("depth"));
  });
  table.add("equivalentNarcoticDepth", {"depth", "gas"}, [](const Arguments& args) -> json {
    return equivalentNarcoticDepth(args.number("depth"), gas(args));
  });
  table.add("gasDensity", {"gas", "depth"}, [](const Arguments& args) -> json {
    return gasDensity(gas(args), args.number("depth"));
  });
  table.add("checkGasSafety", {"gas", "depth", "maxPpo2"}, [](const Arguments& args) -> json {
    return checkGasSafety(gas(args), args.number("depth"), args.number("maxPpo2", kDefaultMaxPpo2));
  });
  table.add("selectDecoGas", {"gases", "depth", "maxPpo2"}, [](const Arguments& args) -> json {
    const std::optional<GasMix> chosen = selectDecoGas(
        args.list<GasMix>("gases"), args.number("depth"), args.number("maxPpo2", kDefaultDecoPpo2));
    return chosen ? json(*chosen) : json(nullptr);
  });
  table.add("gasColor", {"gas"}, [](const Arguments& args) -> json { return gasColor(gas(args)); });
  table.add("gasPresets", {}, [](const Arguments&) -> json { return gasPresets(); });
}

void registerTissueFunctions(FunctionTable& table) {
  table.add("createTissueState", {"environment"},
            [](const Arguments& args) -> json { return createTissueState(args.environment()); });
  table.add("loadConstantDepth", {"state", "depth", "minutes", "gas", "environment"},
            [](const Arguments& args) -> json {
              return loadConstantDepth(state(args), args.number("depth"), args.number("minutes"),
                                       gas(args), args.environment());
            });
  table.add("loadDepthChange", {"state", "fromDepth", "toDepth", "rate", "gas", "environment"},
            [](const Arguments& args) -> json {
              const double rate = args.number("rate");
              if (rate == 0) throw JsonReadError("rate", "must not be 0");
              return loadDepthChange(state(args), args.number("fromDepth"), args.number("toDepth"),
                                     rate, gas(args), args.environment());
            });
  table.add("applySurfaceInterval", {"state", "minutes", "environment"},
            [](const Arguments& args) -> json {
              return applySurfaceInterval(state(args), args.number("minutes"), args.environment());
            });
  table.add("ceilingDepth", {"state", "gf", "environment"}, [](const Arguments& args) -> json {
    return ceilingDepth(state(args), args.number("gf"), args.environment());
  });
  table.add("isNoDeco", {"state", "gf", "environment"}, [](const Arguments& args) -> json {
    return isNoDeco(state(args), args.number("gf"), args.environment());
  });
  table.add("firstStopDepth", {"state", "gf", "step", "environment"},
            [](const Arguments& args) -> json {
              return firstStopDepth(state(args), args.number("gf"), args.positiveNumber("step"),
                                    args.environment());
            });
  table.add("gradientFactorAtDepth", {"depth", "firstStop", "gfLow", "gfHigh"},
            [](const Arguments& args) -> json {
              return gradientFactorAtDepth(args.number("depth"), args.number("firstStop"),
                                           args.number("gfLow"), args.number("gfHigh"));
            });
  table.add("stopDepths", {"from", "to", "step"}, [](const Arguments& args) -> json {
    const double from = args.number("from");
    const double to = args.number("to");
    const double step = args.positiveNumber("step");
    if (from >= to && (from - to) / step >= static_cast<double>(kMaxStopDepthCount)) {
      throw JsonReadError("step", "gives more than " + std::to_string(kMaxStopDepthCount) +
                                      " stops between from and to");
    }
    return stopDepths(from, to, step);
  });
  table.add("stopTimeToClear", {"state", "stopDepth", "nextDepth", "gas", "gf", "environment"},
            [](const Arguments& args) -> json {
              return stopTimeToClear(state(args), args.number("stopDepth"),
                                     args.number("nextDepth"), gas(args), args.number("gf"),
                                     args.environment());
            });
  table.add("noDecoLimit", {"state", "depth", "gas", "gf", "environment"},
            [](const Arguments& args) -> json {
              const std::optional<int> limit =
                  noDecoLimit(state(args), args.number("depth"), gas(args), args.number("gf"),
                              args.environment());
              if (!limit) return {{"unlimited", true}, {"minutes", nullptr}};
              return {{"unlimited", false}, {"minutes", *limit}};
            });
}

}  // namespace

void registerCoreFunctions(FunctionTable& table) {
  registerEnvironmentFunctions(table);
  registerConversionFunctions(table);
  registerGasFunctions(table);
  registerTissueFunctions(table);
}

}  // namespace vodozor::dispatch
