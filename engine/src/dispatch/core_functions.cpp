// The environment, conversion, gas and tissue-model functions, callable by name.
#include <string>

#include "function_table.hpp"
#include "vodozor/ceiling.hpp"
#include "vodozor/conversions.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/json/core.hpp"
#include "vodozor/json/tools.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor::dispatch {

namespace {

using json = nlohmann::json;
using json_read::JsonReadError;

// Reads a required number as a percentage, not a fraction. Both ends are allowed, so 0 and 100
// pass while 100.5 throws an error that carries the argument's own name.
double percent(const Arguments& args, const char* name) {
  const double value = args.number(name);
  if (value < 0 || value > 100) throw JsonReadError(name, "must be between 0 and 100");
  return value;
}

// Oxygen and helium in percent, already range-checked when they come from mixArguments; whatever
// is left up to 100 is neither of the two.
struct Mix {
  double o2;
  double he;
};

// Checks each share on its own first and then the sum, because two valid shares can still make an
// impossible mix: 21 and 35 give 56 and pass, 60 and 50 give 110 and are refused. The sum error is
// reported against "he", since it is read second.
Mix mixArguments(const Arguments& args) {
  const double o2 = percent(args, "o2");
  const double he = percent(args, "he");
  const Mix mix{o2, he};
  if (mix.o2 + mix.he > 100) throw JsonReadError("he", "plus o2 must not exceed 100");
  return mix;
}

// The argument key is fixed here and in gas() below, so an entry that uses these helpers must
// declare its parameters under exactly the names "state" and "gas".
TissueState state(const Arguments& args) { return args.record<TissueState>("state"); }
GasMix gas(const Arguments& args) { return args.record<GasMix>("gas"); }

// Handlers fetch arguments by name, so the names in a parameter list and in the reads of its
// lambda must match; the compiler cannot check the strings against each other.
void registerEnvironmentFunctions(FunctionTable& table) {
  table.add("surfacePressure", {param<double>("altitude")},
            [](const Arguments& args) { return surfacePressure(args.number("altitude")); });
  table.add("waterPressureFactor", {param<std::string>("waterType")},
            [](const Arguments& args) { return waterPressureFactor(args.text("waterType")); });
  table.add("depthToPressure",
            {param<double>("depth"), optionalParam<double>("surface", kSeaLevelPressure),
             optionalParam<double>("factor", kSaltWaterFactor)},
            [](const Arguments& args) {
              // Arguments are read into locals one statement at a time because C++ leaves the
              // evaluation order of call arguments open. With several bad arguments, the first one
              // in this order is then the one reported. The other handlers with more than one
              // argument follow the same pattern.
              const double depth = args.number("depth");
              // The fallback is given here as well as in the parameter list above; the two must be
              // changed together, or the declared default and the applied one drift apart.
              const double surface = args.number("surface", kSeaLevelPressure);
              const double factor = args.number("factor", kSaltWaterFactor);
              return depthToPressure(depth, surface, factor);
            });
  table.add("pressureToDepth",
            {param<double>("pressure"), optionalParam<double>("surface", kSeaLevelPressure),
             optionalParam<double>("factor", kSaltWaterFactor)},
            [](const Arguments& args) {
              const double pressure = args.number("pressure");
              const double surface = args.number("surface", kSeaLevelPressure);
              // The factor must be positive in this direction, whereas depthToPressure reads it
              // with the plain number().
              const double factor = args.positiveNumber("factor", kSaltWaterFactor);
              return pressureToDepth(pressure, surface, factor);
            });
  table.add("inspiredInertPressure", {param<double>("fraction"), param<double>("ambient")},
            [](const Arguments& args) {
              // Passed on as read, without the 0 to 100 check of percent(): this entry takes a
              // fraction, unlike the gas entries, whose o2 and he are percentages.
              const double fraction = args.number("fraction");
              const double ambient = args.number("ambient");
              return inspiredInertPressure(fraction, ambient);
            });
}

// Plain one-argument wrappers. The conversions:: prefix is needed inside the lambdas because those
// functions live in a nested namespace, unlike the other engine functions called here.
void registerConversionFunctions(FunctionTable& table) {
  table.add("metersToFeet", {param<double>("meters")},
            [](const Arguments& args) { return conversions::metersToFeet(args.number("meters")); });
  table.add("feetToMeters", {param<double>("feet")},
            [](const Arguments& args) { return conversions::feetToMeters(args.number("feet")); });
  table.add("barToPsi", {param<double>("bar")},
            [](const Arguments& args) { return conversions::barToPsi(args.number("bar")); });
  table.add("psiToBar", {param<double>("psi")},
            [](const Arguments& args) { return conversions::psiToBar(args.number("psi")); });
}

void registerGasFunctions(FunctionTable& table) {
  table.add("createGasMix",
            {param<double>("o2"), param<double>("he"), param<bool>("isBottomGas"),
             param<bool>("isDecoGas"), optionalParam<double>("maxPpo2", kDefaultMaxPpo2)},
            [](const Arguments& args) {
              // The shares are checked before the flags and the ppO2 limit are read, so an
              // impossible mix is reported ahead of a problem in those.
              const Mix mix = mixArguments(args);
              const bool isBottomGas = args.boolean("isBottomGas");
              const bool isDecoGas = args.boolean("isDecoGas");
              const double maxPpo2 = args.number("maxPpo2", kDefaultMaxPpo2);
              return createGasMix(mix.o2, mix.he, isBottomGas, isDecoGas, maxPpo2);
            });
  table.add("gasMixName", {param<double>("o2"), param<double>("he")}, [](const Arguments& args) {
    // Uses the same check as createGasMix, so a pair such as 60 and 50 gets an error and not a
    // name.
    const Mix mix = mixArguments(args);
    return gasMixName(mix.o2, mix.he);
  });
  table.add("maxOperatingDepth",
            {param<double>("o2"), optionalParam<double>("maxPpo2", kDefaultMaxPpo2)},
            [](const Arguments& args) {
              // Only oxygen is taken, so the single range check is enough and there is no sum to
              // test; the same holds for minimumOperatingDepth and partialPressureO2.
              const double o2 = percent(args, "o2");
              const double maxPpo2 = args.number("maxPpo2", kDefaultMaxPpo2);
              return maxOperatingDepth(o2, maxPpo2);
            });
  table.add("minimumOperatingDepth",
            {param<double>("o2"), optionalParam<double>("minPpo2", kMinSafePpo2)},
            [](const Arguments& args) {
              const double o2 = percent(args, "o2");
              const double minPpo2 = args.number("minPpo2", kMinSafePpo2);
              return minimumOperatingDepth(o2, minPpo2);
            });
  table.add("partialPressureO2", {param<double>("o2"), param<double>("depth")},
            [](const Arguments& args) {
              const double o2 = percent(args, "o2");
              const double depth = args.number("depth");
              return partialPressureO2(o2, depth);
            });
  table.add("equivalentNarcoticDepth", {param<double>("depth"), param<GasMix>("gas")},
            [](const Arguments& args) {
              const double depth = args.number("depth");
              // The local is called mix because a variable named gas would hide the gas() helper
              // within its own initializer and fail to compile. For the same reason the tissue
              // handlers name theirs start and not state.
              const GasMix mix = gas(args);
              return equivalentNarcoticDepth(depth, mix);
            });
  table.add("gasDensity", {param<GasMix>("gas"), param<double>("depth")},
            [](const Arguments& args) {
              const GasMix mix = gas(args);
              const double depth = args.number("depth");
              return gasDensity(mix, depth);
            });
  table.add("checkGasSafety",
            {param<GasMix>("gas"), param<double>("depth"),
             optionalParam<double>("maxPpo2", kDefaultMaxPpo2)},
            [](const Arguments& args) {
              const GasMix mix = gas(args);
              const double depth = args.number("depth");
              const double maxPpo2 = args.number("maxPpo2", kDefaultMaxPpo2);
              return checkGasSafety(mix, depth, maxPpo2);
            });
  // The ppO2 limit falls back to kDefaultDecoPpo2 here, while createGasMix, maxOperatingDepth and
  // checkGasSafety fall back to kDefaultMaxPpo2. The result type is spelled out because the lambda
  // returns plain json, which says nothing about GasMix.
  table.add("selectDecoGas",
            {param<std::vector<GasMix>>("gases"), param<double>("depth"),
             optionalParam<double>("maxPpo2", kDefaultDecoPpo2)},
            returns<std::optional<GasMix>>(), [](const Arguments& args) {
              const std::vector<GasMix> gases = args.list<GasMix>("gases");
              const double depth = args.number("depth");
              const double maxPpo2 = args.number("maxPpo2", kDefaultDecoPpo2);
              const std::optional<GasMix> chosen = selectDecoGas(gases, depth, maxPpo2);
              // When no gas was chosen the caller gets JSON null, not an error. Both branches are
              // wrapped in json so that the conditional has a single type.
              return chosen ? json(*chosen) : json(nullptr);
            });
  table.add("gasColor", {param<GasMix>("gas")},
            [](const Arguments& args) { return gasColor(gas(args)); });
  table.add("gasPresets", {}, [](const Arguments&) { return gasPresets(); });
}

// The lambdas capture nothing, so no tissue state is kept between calls: a caller that walks
// through a dive passes the state in again for each step. The environment is passed each time too,
// and should be the same throughout one dive.
void registerTissueFunctions(FunctionTable& table) {
  table.add("createTissueState",
            {optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) { return createTissueState(args.environment()); });
  table.add(
      "loadConstantDepth",
      {param<TissueState>("state"), param<double>("depth"), param<double>("minutes"),
       param<GasMix>("gas"), optionalParam<Environment>("environment", "salt water at sea level")},
      [](const Arguments& args) {
        // Depth and minutes are both doubles next to each other in the call below, so swapping
        // them would still compile; the same care is needed for the depth pairs in loadDepthChange
        // and stopTimeToClear.
        const TissueState start = state(args);
        const double depth = args.number("depth");
        const double minutes = args.number("minutes");
        const GasMix mix = gas(args);
        const Environment environment = args.environment();
        return loadConstantDepth(start, depth, minutes, mix, environment);
      });
  table.add("loadDepthChange",
            {param<TissueState>("state"), param<double>("fromDepth"), param<double>("toDepth"),
             param<double>("rate"), param<GasMix>("gas"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const TissueState start = state(args);
              const double fromDepth = args.number("fromDepth");
              const double toDepth = args.number("toDepth");
              const double rate = args.number("rate");
              // At a rate of 0 the diver would never get from one depth to the other, so the
              // travel time has no value. Only 0 is refused here; a negative rate goes on to
              // loadDepthChange.
              if (rate == 0) throw JsonReadError("rate", "must not be 0");
              const GasMix mix = gas(args);
              const Environment environment = args.environment();
              return loadDepthChange(start, fromDepth, toDepth, rate, mix, environment);
            });
  table.add("applySurfaceInterval",
            {param<TissueState>("state"), param<double>("minutes"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const TissueState start = state(args);
              const double minutes = args.number("minutes");
              const Environment environment = args.environment();
              return applySurfaceInterval(start, minutes, environment);
            });
  table.add("ceilingDepth",
            {param<TissueState>("state"), param<double>("gf"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const TissueState start = state(args);
              const double gf = args.number("gf");
              const Environment environment = args.environment();
              return ceilingDepth(start, gf, environment);
            });
  table.add("isNoDeco",
            {param<TissueState>("state"), param<double>("gf"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const TissueState start = state(args);
              const double gf = args.number("gf");
              const Environment environment = args.environment();
              return isNoDeco(start, gf, environment);
            });
  table.add("firstStopDepth",
            {param<TissueState>("state"), param<double>("gf"), param<double>("step"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const TissueState start = state(args);
              const double gf = args.number("gf");
              // The step has to be above 0 because stops are laid out on multiples of it; a step
              // of 0 would give no grid to place the first stop on.
              const double step = args.positiveNumber("step");
              const Environment environment = args.environment();
              return firstStopDepth(start, gf, step, environment);
            });
  // Works from four plain numbers, without tissues or environment, so the caller supplies the
  // first stop depth itself, for instance from firstStopDepth.
  table.add("gradientFactorAtDepth",
            {param<double>("depth"), param<double>("firstStop"), param<double>("gfLow"),
             param<double>("gfHigh")},
            [](const Arguments& args) {
              const double depth = args.number("depth");
              const double firstStop = args.number("firstStop");
              const double gfLow = args.number("gfLow");
              const double gfHigh = args.number("gfHigh");
              return gradientFactorAtDepth(depth, firstStop, gfLow, gfHigh);
            });
  table.add("stopDepths", {param<double>("from"), param<double>("to"), param<double>("step")},
            [](const Arguments& args) {
              const double from = args.number("from");
              const double to = args.number("to");
              const double step = args.positiveNumber("step");
              // Bounds the list before it is built, so a tiny step cannot ask for a huge one. A
              // span of n steps has n + 1 depths counting both ends (30 to 0 by 3 is 10 steps and
              // 11 depths), so a quotient equal to the limit is already too many. The comparison
              // stays in double, so a very large quotient cannot overflow an integer. When from is
              // less than to, the count is not tested.
              if (from >= to && (from - to) / step >= static_cast<double>(kMaxStopDepthCount)) {
                throw JsonReadError("step", "gives more than " +
                                                std::to_string(kMaxStopDepthCount) +
                                                " stops between from and to");
              }
              return stopDepths(from, to, step);
            });
  table.add("stopTimeToClear",
            {param<TissueState>("state"), param<double>("stopDepth"), param<double>("nextDepth"),
             param<GasMix>("gas"), param<double>("gf"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const TissueState start = state(args);
              const double stopDepth = args.number("stopDepth");
              const double nextDepth = args.number("nextDepth");
              const GasMix mix = gas(args);
              const double gf = args.number("gf");
              const Environment environment = args.environment();
              return stopTimeToClear(start, stopDepth, nextDepth, mix, gf, environment);
            });
  table.add(
      "noDecoLimit",
      {param<TissueState>("state"), param<double>("depth"), param<GasMix>("gas"),
       param<double>("gf"), optionalParam<Environment>("environment", "salt water at sea level")},
      returnsNamed("NoDecoLimit"), [](const Arguments& args) -> json {
        // The limit goes through noDecoMinutesJson and not out as a bare number, so the handler's
        // type is json and the result type has to be named by hand as NoDecoLimit.
        const TissueState start = state(args);
        const double depth = args.number("depth");
        const GasMix mix = gas(args);
        const double gf = args.number("gf");
        const Environment environment = args.environment();
        return noDecoMinutesJson(noDecoLimit(start, depth, mix, gf, environment));
      });
}

}  // namespace

// The one function here that other files can call, as the four groups sit in the unnamed
// namespace. A new group must be called from here too, or its entries never reach the table.
void registerCoreFunctions(FunctionTable& table) {
  registerEnvironmentFunctions(table);
  registerConversionFunctions(table);
  registerGasFunctions(table);
  registerTissueFunctions(table);
}

}  // namespace vodozor::dispatch
