// Call-dispatch entries of the dive planner: the plan itself, tanks and gas use, oxygen exposure,
// and the emergency analysis.
//
// calculateDivePlan takes its input wrapped: {"input": DivePlanInput}. A plan problem (bad depth,
// unsafe gas, unusable setting, ...) is not a call failure: the result comes back with isValid
// false and its errors; only an input that cannot be read as a DivePlanInput fails the call.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "function_table.hpp"
#include "vodozor/consumption.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/emergency.hpp"
#include "vodozor/json/core.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/oxygen.hpp"

namespace vodozor::dispatch {

namespace {

using json = nlohmann::json;
using json_read::JsonReadError;

// Accepts 0, unlike positiveNumber, so a reserve of 0 passes while -1 is refused. A missing or
// null argument takes the fallback, which goes through the same check.
double nonNegative(const Arguments& args, const char* name, double fallback) {
  const double value = args.number(name, fallback);
  if (value < 0) throw JsonReadError(name, "must be 0 or more");
  return value;
}

// Keeps "not given" apart from "given as empty text": missing or null yields nullopt, while ""
// yields an empty string. The has test must come first, because text throws on a missing argument.
std::optional<std::string> optionalText(const Arguments& args, const char* name) {
  if (!args.has(name)) return std::nullopt;
  return args.text(name);
}

PlannerSettings settings(const Arguments& args) {
  return args.optionalRecord<PlannerSettings>("settings").value_or(PlannerSettings{});
}

}  // namespace

void registerPlanFunctions(FunctionTable& table) {
  // The result type is spelled out because a writing handler returns void, so it cannot be deduced
  // as it is for the entries that pass only a handler.
  table.add("calculateDivePlan", {param<DivePlanInput>("input")}, returns<DivePlanResult>(),
            WritingHandler([](const Arguments& args, json_write::Writer& out) {
              writeJson(out, calculateDivePlan(args.record<DivePlanInput>("input")));
            }));
  // With an empty parameter list, invoke refuses whatever argument is given as unknown.
  table.add("defaultPlannerSettings", {}, [](const Arguments&) { return PlannerSettings{}; });
  // The fallback in optionalParam only describes the default; the handler has to apply it. The 50
  // here and the 50 in the nonNegative call must therefore be changed together.
  table.add("createTank",
            {param<GasMix>("gas"), param<double>("volume"), param<double>("startPressure"),
             optionalParam<double>("reservePressure", 50),
             optionalParam<std::string>("name", "Back Gas, or Stage and the gas's name")},
            [](const Arguments& args) {
              const GasMix gas = args.record<GasMix>("gas");
              const double volume = args.positiveNumber("volume");
              const double startPressure = args.positiveNumber("startPressure");
              const double reservePressure = nonNegative(args, "reservePressure", 50);
              // An absent name is passed on as nullopt rather than as empty text, which leaves the
              // choice of a default name to createTank.
              std::optional<std::string> name = optionalText(args, "name");
              return createTank(gas, volume, startPressure, reservePressure, std::move(name));
            });
  table.add("gasVolumeUsed",
            {param<double>("sac"), param<double>("minutes"), param<double>("depth")},
            [](const Arguments& args) {
              const double sac = args.number("sac");
              const double minutes = args.number("minutes");
              const double depth = args.number("depth");
              return gasVolumeUsed(sac, minutes, depth);
            });
  // Books litres of a gas against running per-tank totals; returns the new totals.
  table.add("allocateTankConsumption",
            {param<std::vector<Tank>>("tanks"),
             optionalParam<std::vector<double>>("booked", "nothing booked"), param<GasMix>("gas"),
             param<double>("litres")},
            returns<std::vector<double>>(), [](const Arguments& args) {
              const auto tanks = args.list<Tank>("tanks");
              // One total per tank, matched by position: booked[i] belongs to tanks[i]. These
              // zeros are what the ledger starts from when no totals are given.
              std::vector<double> booked(tanks.size(), 0.0);
              // Read through the document rather than with list<double>, so that the length can be
              // compared with the tanks and a bad element can be named by its index.
              const json_read::Object object(args.raw());
              if (object.has("booked")) {
                const json& given = object.require("booked");
                // The is_array test is needed besides the size: nlohmann gives a plain number the
                // size 1, so "booked": 5 would otherwise match a single tank. With three tanks, an
                // array of two numbers is refused.
                if (!given.is_array() || given.size() != tanks.size()) {
                  throw JsonReadError("booked", "must be an array with one number per tank");
                }
                for (std::size_t i = 0; i < tanks.size(); ++i) {
                  // The index goes into the error's name, so a bad second element is reported as
                  // booked[1].
                  booked[i] =
                      json_read::finiteNumber(given[i], "booked[" + std::to_string(i) + "]");
                }
              }
              const GasMix gas = args.record<GasMix>("gas");
              const double litres = args.number("litres");
              // The ledger lives for this call only. A caller that books several gases in turn
              // passes the returned totals back as `booked` next time.
              TankLedger ledger(tanks, std::move(booked));
              ledger.allocateTankConsumption(gas, litres);
              return ledger.booked();
            });
  table.add("cnsPercentPerMinute", {param<double>("ppo2")},
            [](const Arguments& args) { return cnsPercentPerMinute(args.number("ppo2")); });
  // The default must be written 0.0, not 0: a literal 0 converts equally well to const char* and
  // to double, so the call to optionalParam would be ambiguous. A nonzero integer such as 50 has
  // no such problem.
  table.add("accumulateCns",
            {param<double>("ppo2"), param<double>("minutes"), optionalParam<double>("total", 0.0)},
            [](const Arguments& args) {
              const double ppo2 = args.number("ppo2");
              const double minutes = args.number("minutes");
              const double total = args.number("total", 0);
              return accumulateCns(ppo2, minutes, total);
            });
  table.add("accumulateOtu",
            {param<double>("ppo2"), param<double>("minutes"), optionalParam<double>("total", 0.0)},
            [](const Arguments& args) {
              const double ppo2 = args.number("ppo2");
              const double minutes = args.number("minutes");
              const double total = args.number("total", 0);
              return accumulateOtu(ppo2, minutes, total);
            });
  table.add("calculateEmergencyAnalysis",
            {param<DivePlanResult>("plan"), param<std::vector<Tank>>("tanks"),
             optionalParam<PlannerSettings>("settings", "the planner's defaults")},
            [](const Arguments& args) {
              const DivePlanResult plan = args.record<DivePlanResult>("plan");
              const std::vector<Tank> tanks = args.list<Tank>("tanks");
              // Read last, in parameter order, so an unreadable plan or tank list is reported
              // before bad settings. Missing or null settings become PlannerSettings{}.
              const PlannerSettings planSettings = settings(args);
              return calculateEmergencyAnalysis(plan, tanks, planSettings);
            });
  table.add("turnPressure",
            {optionalParam<double>("totalGasNeeded", 0.0), param<double>("bottomVolume"),
             optionalParam<double>("minReservePressure", 0.0)},
            [](const Arguments& args) {
              const double totalGasNeeded = nonNegative(args, "totalGasNeeded", 0);
              // Must be above 0, while the other two figures may be 0 and default to it.
              const double bottomVolume = args.positiveNumber("bottomVolume");
              const double minReservePressure = nonNegative(args, "minReservePressure", 0);
              const auto bar = turnPressure(totalGasNeeded, bottomVolume, minReservePressure);
              // An empty result means that arguments acceptable one by one have no finite answer
              // together. RangeError makes invoke report out_of_range instead of invalid_argument.
              if (!bar) throw RangeError("turnPressure has no finite value for these figures");
              // Returning the double itself, not the optional, makes the deduced result type a
              // plain number.
              return *bar;
            });
}

}  // namespace vodozor::dispatch
