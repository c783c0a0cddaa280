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

// NaN compares false with every number, itself included, so a range test such as "value > 0" fails
// for a missing number without a separate null check.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lets the call go through with NaN, so a blank field is reported by the calculator in its own
// terms instead of ending the call while the arguments are read. Every parameter read this way
// below is declared as std::optional<double>; plain double parameters use args.number without this
// fallback.
double numberOrNaN(const Arguments& args, std::string_view name) { return args.number(name, kNaN); }

// Looks the name up in a json_read::Object built over the raw arguments. The fallback has to
// repeat the default written in the table row, such as "meters" for depthUnit: the row's text does
// not reach this call, so a change to one needs the same change to the other.
std::string textOr(const Arguments& args, std::string_view name, const std::string& fallback) {
  const json_read::Object object(args.raw());
  return object.text(name, fallback);
}

// Works as textOr does. The table row states the default as the text "true" while the value that
// takes effect is the bool passed here, so keep the two equal.
bool booleanOr(const Arguments& args, std::string_view name, bool fallback) {
  const json_read::Object object(args.raw());
  return object.boolean(name, fallback);
}

// Shared by both display-formatting entries so that they accept the same range. The count is read
// without a fallback and checked before the formatter is called.
int decimalsArgument(const Arguments& args) {
  const json_read::Object object(args.raw());
  const int decimals = object.integer("decimals");
  // Both ends are allowed: 0 and 20 pass, while -1 and 21 throw an error that carries the field's
  // name.
  if (decimals < 0 || decimals > 20) {
    throw json_read::JsonReadError("decimals", "must lie within 0..20");
  }
  return decimals;
}

}  // namespace

// Each entry pairs a public name and a parameter list with a lambda that reads those arguments and
// calls the C++ function. The parameter names appear twice, once in the list and once in the
// reads, as separate string literals. The compiler cannot compare them, so rename both together.
// The order of the reads has to follow the C++ signature, not the list.
void registerToolFunctions(FunctionTable& table) {
  table.add("formatDisplayFixed", {param<double>("value"), param<int>("decimals")},
            [](const Arguments& args) {
              // The braces of std::tuple evaluate the reads from left to right, so with several
              // bad arguments the first one decides which error is thrown. In a plain function
              // call that order would be unspecified. std::apply then spreads the tuple over the
              // parameters, which is the pattern of most entries below.
              return std::apply(formatDisplayFixed,
                                std::tuple{args.number("value"), decimalsArgument(args)});
            });
  table.add("formatDisplayTrimmed", {param<double>("value"), param<int>("decimals")},
            [](const Arguments& args) {
              return std::apply(formatDisplayTrimmed,
                                std::tuple{args.number("value"), decimalsArgument(args)});
            });

  // Both fractions may be blank and then reach the calculator as NaN. The environment is read by
  // args.environment(), which takes neither a name nor a fallback here, so its default is not set
  // in this function.
  table.add("calculateMod",
            {param<std::optional<double>>("o2"), param<std::optional<double>>("ppo2"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              return std::apply(calculateMod,
                                std::tuple{numberOrNaN(args, "o2"), numberOrNaN(args, "ppo2"),
                                           args.environment()});
            });
  table.add(
      "calculateBestMix",
      {param<std::optional<double>>("depth"), optionalParam<std::string>("depthUnit", "meters"),
       param<std::optional<double>>("ppo2"),
       optionalParam<Environment>("environment", "salt water at sea level")},
      [](const Arguments& args) {
        // The depth travels in the caller's unit with the unit's name beside it; nothing is
        // converted at this layer. The tuple follows the C++ parameter order, and depth and ppo2
        // are both doubles, so exchanging them would still compile.
        return std::apply(
            calculateBestMix,
            std::tuple{numberOrNaN(args, "depth"), textOr(args, "depthUnit", "meters"),
                       numberOrNaN(args, "ppo2"), args.environment()});
      });
  table.add("calculateEad",
            {param<std::optional<double>>("depth"),
             optionalParam<std::string>("depthUnit", "meters"), param<std::optional<double>>("o2"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              // The same shape as calculateBestMix with o2 in the place of ppo2. The two entries
              // differ in the third value alone, so take care when copying one to the other.
              return std::apply(
                  calculateEad,
                  std::tuple{numberOrNaN(args, "depth"), textOr(args, "depthUnit", "meters"),
                             numberOrNaN(args, "o2"), args.environment()});
            });
  table.add("calculateEnd",
            {param<std::optional<double>>("depth"),
             optionalParam<std::string>("depthUnit", "meters"), param<std::optional<double>>("o2"),
             param<std::optional<double>>("he"), optionalParam<bool>("oxygenNarcotic", "true"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              // Helium is the exception among the blank numbers: its fallback is 0, not NaN, so a
              // mix with no helium figure is calculated as one without helium. A blank depth or
              // oxygen figure still arrives as NaN.
              return std::apply(
                  calculateEnd,
                  std::tuple{numberOrNaN(args, "depth"), textOr(args, "depthUnit", "meters"),
                             numberOrNaN(args, "o2"), args.number("he", 0),
                             booleanOr(args, "oxygenNarcotic", true), args.environment()});
            });
  table.add(
      "calculateSac",
      {param<std::optional<double>>("tankVolume"),
       optionalParam<std::string>("volumeUnit", "liters"),
       param<std::optional<double>>("startPressure"), param<std::optional<double>>("endPressure"),
       optionalParam<std::string>("pressureUnit", "bar"),
       param<std::optional<double>>("averageDepth"),
       optionalParam<std::string>("depthUnit", "meters"), param<std::optional<double>>("diveTime"),
       optionalParam<Environment>("environment", "salt water at sea level")},
      [](const Arguments& args) {
        // With this many inputs of the same type, the entry fills a struct by field name instead
        // of a tuple by position, so two pressures cannot trade places unnoticed. The statements
        // also fix the order in which bad arguments are reported.
        SacInput input;
        input.tankVolume = numberOrNaN(args, "tankVolume");
        // Each unit is read next to the value it belongs to and handed on as text. Volume,
        // pressure and depth have separate units, so a caller may mix them, for example liters
        // with psi, and this layer passes the combination on unchanged.
        input.volumeUnit = textOr(args, "volumeUnit", "liters");
        input.startPressure = numberOrNaN(args, "startPressure");
        input.endPressure = numberOrNaN(args, "endPressure");
        input.pressureUnit = textOr(args, "pressureUnit", "bar");
        input.averageDepth = numberOrNaN(args, "averageDepth");
        input.depthUnit = textOr(args, "depthUnit", "meters");
        input.diveTime = numberOrNaN(args, "diveTime");
        input.environment = args.environment();
        return calculateSac(input);
      });
  table.add(
      "calculateRockBottom",
      {param<std::optional<double>>("maxDepth"), optionalParam<std::string>("depthUnit", "meters"),
       param<std::optional<double>>("tankVolume"), param<std::optional<double>>("sacRate"),
       optionalParam<bool>("shareAir", "true"), optionalParam<double>("stressFactor", 2.5),
       param<std::optional<double>>("ascentRate"),
       optionalParam<std::string>("ascentRateUnit", "mpm"),
       optionalParam<bool>("safetyStop", "true"), optionalParam<std::optional<double>>("stopDepth"),
       optionalParam<std::optional<double>>("stopDuration"),
       optionalParam<Environment>("environment", "salt water at sea level")},
      [](const Arguments& args) {
        // Filled by field name, as in calculateSac. The safety-stop fields are copied whether or
        // not safetyStop is true, so the calculator receives the flag and the figures together.
        RockBottomInput input;
        input.maxDepth = numberOrNaN(args, "maxDepth");
        input.depthUnit = textOr(args, "depthUnit", "meters");
        input.tankVolume = numberOrNaN(args, "tankVolume");
        input.sacRate = numberOrNaN(args, "sacRate");
        input.shareAir = booleanOr(args, "shareAir", true);
        // Declared as a plain optional double, so a missing factor becomes 2.5 and not NaN. The
        // same 2.5 stands in the table row above, and both have to change together.
        input.stressFactor = args.number("stressFactor", 2.5);
        input.ascentRate = numberOrNaN(args, "ascentRate");
        input.ascentRateUnit = textOr(args, "ascentRateUnit", "mpm");
        input.safetyStop = booleanOr(args, "safetyStop", true);
        // The row gives the stop's depth and duration no default. When they are left out they
        // become NaN, which keeps "not given" distinct from a stop at 0.
        input.stopDepth = numberOrNaN(args, "stopDepth");
        input.stopDuration = numberOrNaN(args, "stopDuration");
        input.environment = args.environment();
        return calculateRockBottom(input);
      });
  table.add("computeNitroxBlend",
            {param<double>("currentPressure"), param<double>("currentO2"),
             param<double>("targetPressure"), param<double>("targetO2")},
            [](const Arguments& args) {
              // All four numbers are plain doubles read without a fallback, so the NaN route of
              // the calculators is not used here. They also share one type: the order current
              // pressure, current oxygen, target pressure, target oxygen is guarded by nothing but
              // this line.
              return std::apply(computeNitroxBlend,
                                std::tuple{args.number("currentPressure"), args.number("currentO2"),
                                           args.number("targetPressure"), args.number("targetO2")});
            });
  table.add(
      "computeTrimixBlend",
      {param<double>("currentPressure"), param<double>("currentO2"), param<double>("currentHe"),
       param<double>("targetPressure"), param<double>("targetO2"), param<double>("targetHe")},
      [](const Arguments& args) {
        // Six doubles in a row, the current mix first and the target second, each as pressure,
        // oxygen, helium. A swapped pair would compile and give a wrong blend.
        return std::apply(computeTrimixBlend,
                          std::tuple{args.number("currentPressure"), args.number("currentO2"),
                                     args.number("currentHe"), args.number("targetPressure"),
                                     args.number("targetO2"), args.number("targetHe")});
      });
  // The code is read without a fallback, so this entry has no default message of its own.
  table.add("blendErrorMessage", {param<std::string>("code")},
            [](const Arguments& args) { return blendErrorMessage(args.text("code")); });
  table.add(
      "convertUnit",
      {param<std::string>("quantity"), param<std::string>("direction"), param<double>("value")},
      [](const Arguments& args) {
        // Quantity and direction are passed on as plain text. No list of accepted words is kept
        // here, so a new conversion needs no change to this entry.
        return std::apply(convertUnit, std::tuple{args.text("quantity"), args.text("direction"),
                                                  args.number("value")});
      });
  // Only the depth may be blank; gfHigh and o2 are plain numbers without a fallback. The result's
  // type name is written out by hand and admits null, unlike the NoDecoLimit of diveLimit and
  // maximumTime, so callers have to handle an absent estimate.
  table.add("estimateNoDecoLimit",
            {param<std::optional<double>>("depth"), param<double>("gfHigh"), param<double>("o2"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            returnsNamed("NoDecoLimit | null"), [](const Arguments& args) {
              return std::apply(estimateNoDecoLimit,
                                std::tuple{numberOrNaN(args, "depth"), args.number("gfHigh"),
                                           args.number("o2"), args.environment()});
            });

  table.add("analyzeSuccessiveDives",
            {param<std::vector<SuccessiveDive>>("dives"),
             optionalParam<std::vector<SurfaceIntervalEntry>>("intervals", "none"),
             optionalParam<PlannerSettings>("settings", "the planner's defaults"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              const json_read::Object object(args.raw());
              const auto dives = args.list<SuccessiveDive>("dives");
              // A caller may leave the intervals out, for instance with a single dive, so their
              // presence is tested before the list is read; without them the analysis gets an
              // empty list.
              const auto intervals = object.has("intervals")
                                         ? args.list<SurfaceIntervalEntry>("intervals")
                                         : std::vector<SurfaceIntervalEntry>{};
              // An absent record gives default-constructed settings, the same rule that settingsOf
              // applies for the entries below.
              const auto settings =
                  object.optionalRecord<PlannerSettings>("settings").value_or(PlannerSettings{});
              return analyzeSuccessiveDives(dives, intervals, settings, args.environment());
            });
  // Building blocks of the successive-dives analysis; settings default as in a plan input.
  const auto settingsOf = [](const Arguments& args) {
    // Takes the whole argument set, so each entry using it has to name its parameter "settings".
    // The entries capture this lambda by value because they are called after registerToolFunctions
    // has returned; a captured reference would dangle by then.
    const json_read::Object object(args.raw());
    return object.optionalRecord<PlannerSettings>("settings").value_or(PlannerSettings{});
  };
  table.add("diveLimit",
            {param<TissueState>("state"), param<double>("depth"), param<GasMix>("gas"),
             optionalParam<PlannerSettings>("settings", "the planner's defaults"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            returnsNamed("NoDecoLimit"), [settingsOf](const Arguments& args) {
              // The function's result goes through noDecoMinutesJson, which yields the shape
              // declared as NoDecoLimit in returnsNamed. The two belong together: changing the
              // conversion without the name would leave callers with a wrong type.
              return noDecoMinutesJson(std::apply(
                  diveLimit,
                  std::tuple{args.record<TissueState>("state"), args.number("depth"),
                             args.record<GasMix>("gas"), settingsOf(args), args.environment()}));
            });
  table.add("timeAtDepth",
            {param<double>("duration"), param<double>("depth"),
             optionalParam<PlannerSettings>("settings", "the planner's defaults")},
            [settingsOf](const Arguments& args) {
              // Duration comes first here and depth second, the reverse of simulateDive and
              // minimumSurfaceInterval. Both are doubles, so the compiler would accept either
              // order.
              return std::apply(timeAtDepth, std::tuple{args.number("duration"),
                                                        args.number("depth"), settingsOf(args)});
            });
  table.add(
      "simulateDive",
      {param<TissueState>("state"), param<double>("depth"), param<double>("duration"),
       param<GasMix>("gas"), optionalParam<PlannerSettings>("settings", "the planner's defaults"),
       optionalParam<Environment>("environment", "salt water at sea level")},
      [settingsOf](const Arguments& args) {
        // The tissue state comes in as an argument and nothing is kept between calls, so a caller
        // that chains dives has to pass the state along itself.
        return std::apply(simulateDive,
                          std::tuple{args.record<TissueState>("state"), args.number("depth"),
                                     args.number("duration"), args.record<GasMix>("gas"),
                                     settingsOf(args), args.environment()});
      });
  table.add(
      "minimumSurfaceInterval",
      {param<TissueState>("state"), param<double>("depth"), param<double>("duration"),
       param<GasMix>("gas"), optionalParam<PlannerSettings>("settings", "the planner's defaults"),
       optionalParam<Environment>("environment", "salt water at sea level")},
      [settingsOf](const Arguments& args) {
        // Takes the same arguments in the same order as simulateDive: the depth and duration are
        // given and the interval is what is sought.
        return std::apply(minimumSurfaceInterval,
                          std::tuple{args.record<TissueState>("state"), args.number("depth"),
                                     args.number("duration"), args.record<GasMix>("gas"),
                                     settingsOf(args), args.environment()});
      });
  table.add(
      "maximumDepth",
      {param<TissueState>("state"), param<double>("interval"), param<double>("duration"),
       param<GasMix>("gas"), optionalParam<PlannerSettings>("settings", "the planner's defaults"),
       optionalParam<Environment>("environment", "salt water at sea level")},
      [settingsOf](const Arguments& args) {
        // The second number is the surface interval here, not a depth as in simulateDive, and the
        // third is the duration. The three searches each take two of interval, depth and duration
        // and look for the remaining one.
        return std::apply(maximumDepth,
                          std::tuple{args.record<TissueState>("state"), args.number("interval"),
                                     args.number("duration"), args.record<GasMix>("gas"),
                                     settingsOf(args), args.environment()});
      });
  table.add(
      "maximumTime",
      {param<TissueState>("state"), param<double>("interval"), param<double>("depth"),
       param<GasMix>("gas"), optionalParam<PlannerSettings>("settings", "the planner's defaults"),
       optionalParam<Environment>("environment", "salt water at sea level")},
      returnsNamed("NoDecoLimit"), [settingsOf](const Arguments& args) {
        // Interval and depth are given and the time is sought. The result is a limit in minutes,
        // so it takes the same conversion and declared type as diveLimit.
        return noDecoMinutesJson(std::apply(
            maximumTime, std::tuple{args.record<TissueState>("state"), args.number("interval"),
                                    args.number("depth"), args.record<GasMix>("gas"),
                                    settingsOf(args), args.environment()}));
      });
  // The public name is longer than that of the C++ function, recommendInterval. The same holds for
  // the next two entries, so search for both names when changing one.
  table.add("recommendSurfaceInterval", {param<double>("raw")},
            [](const Arguments& args) { return recommendInterval(args.number("raw")); });
  table.add("recommendMaximumDepth", {param<double>("raw")},
            [](const Arguments& args) { return recommendDepth(args.number("raw")); });
  table.add("recommendMaximumTime", {param<double>("raw")},
            [](const Arguments& args) { return recommendTime(args.number("raw")); });
  // Takes no arguments and turns the engine's own safetyMargins constant into JSON, so callers can
  // show the margins without keeping a second copy of the figures.
  table.add("safetyMargins", {}, returnsNamed("SafetyMargins"),
            [](const Arguments&) { return nlohmann::json(safetyMargins); });
}

}  // namespace vodozor::dispatch
