// Call-dispatch entries of the rebreather planner: the loop figures, the plan and the bailout.
#include <tuple>

#include "function_table.hpp"
#include "vodozor/json/core.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/json/rebreather.hpp"
#include "vodozor/rebreather.hpp"

namespace vodozor::dispatch {

namespace {

// Shared by the loop entries so that a setpoint of 0 or below is refused with the same message in
// each.
double setpointArgument(const Arguments& args) { return args.positiveNumber("setpoint"); }

}  // namespace

// The handlers that use std::apply read their arguments inside a braced std::tuple. Braces
// evaluate their items from left to right, unlike the parentheses of a call, so the first bad
// argument in parameter order is the one reported on each platform. Replacing the braces with
// std::make_tuple(...) or a direct call would lose that order.
void registerRebreatherFunctions(FunctionTable& table) {
  table.add("setpointAtDepth",
            {param<double>("depth"), param<SetpointConfig>("setpoints"), param<bool>("descending")},
            [](const Arguments& args) {
              // std::apply passes the tuple's items by position, so their order must match the
              // function's parameters as well as the order of reading.
              return std::apply(
                  setpointAtDepth,
                  std::tuple{args.number("depth"), args.record<SetpointConfig>("setpoints"),
                             args.boolean("descending")});
            });
  table.add("loopGasComposition",
            {param<double>("depth"), param<double>("setpoint"), param<GasMix>("diluent"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              // With an unreadable depth and a setpoint of 0, the error names depth, since it is
              // read first. The environment is passed explicitly even when left out of the call,
              // because std::apply does not fill in default arguments.
              return std::apply(loopGasComposition,
                                std::tuple{args.number("depth"), setpointArgument(args),
                                           args.record<GasMix>("diluent"), args.environment()});
            });
  table.add("equivalentLoopGas",
            {param<double>("depth"), param<double>("setpoint"), param<GasMix>("diluent"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              return std::apply(equivalentLoopGas,
                                std::tuple{args.number("depth"), setpointArgument(args),
                                           args.record<GasMix>("diluent"), args.environment()});
            });
  table.add("loopPpo2",
            {param<double>("depth"), param<double>("setpoint"), param<GasMix>("diluent"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              return std::apply(loopPpo2,
                                std::tuple{args.number("depth"), setpointArgument(args),
                                           args.record<GasMix>("diluent"), args.environment()});
            });
  // The same constant serves the declaration and the read, which keeps the documented default
  // equal to the applied one. The optional rate can precede the required minutes because arguments
  // are matched by name.
  table.add(
      "metabolicOxygen",
      {optionalParam<double>("metabolicRate", kDefaultMetabolicRate), param<double>("minutes")},
      [](const Arguments& args) {
        return std::apply(metabolicOxygen,
                          std::tuple{args.number("metabolicRate", kDefaultMetabolicRate),
                                     args.number("minutes")});
      });
  table.add("descentDiluent",
            {param<double>("fromDepth"), param<double>("toDepth"),
             optionalParam<Environment>("environment", "salt water at sea level")},
            [](const Arguments& args) {
              // Both depths are doubles, so swapping them here would still compile and would
              // reverse the direction of the descent.
              return std::apply(
                  descentDiluent,
                  std::tuple{args.number("fromDepth"), args.number("toDepth"), args.environment()});
            });
  table.add("calculateCCRDivePlan", {param<DivePlanInput>("input")}, returns<DivePlanResult>(),
            WritingHandler([](const Arguments& args, json_write::Writer& out) {
              writeJson(out, calculateCCRDivePlan(args.record<DivePlanInput>("input")));
            }));
  // The bailout from where it begins, {"start": {depth, tissues}}, or from the whole rebreather
  // result, {"result": ...} (the form stored before; a failureDepth then replaces its depth).
  table.add(
      "calculateBailoutPlan",
      {param<DivePlanResult>("result"), param<BailoutConfig>("bailoutConfig"),
       optionalParam<PlannerSettings>("settings", "the planner's defaults"),
       optionalParam<Environment>("environment", "salt water at sea level"),
       optionalParam<double>("failureDepth", "the result's depth"),
       optionalParam<BailoutStart>("start", "from the result")},
      returns<BailoutResult>(), WritingHandler([](const Arguments& args, json_write::Writer& out) {
        // Exactly one of these two is filled below, and the later branch on `start` relies on that
        // when it dereferences `result`.
        std::optional<BailoutStart> start;
        std::optional<DivePlanResult> result;
        // `start` takes precedence: when it is given, `result` is not read at all. A null `start`
        // counts as absent, and then a missing `result` is reported as required.
        if (args.has("start")) {
          start = args.record<BailoutStart>("start");
        } else {
          result = args.record<DivePlanResult>("result");
        }
        const auto bailout = args.record<BailoutConfig>("bailoutConfig");
        const auto settings =
            args.optionalRecord<PlannerSettings>("settings").value_or(PlannerSettings{});
        const Environment environment = args.environment();
        // Optional so that a depth of 0 differs from none given: the later test on failureDepth
        // asks whether it is present, not whether it is nonzero.
        std::optional<double> failureDepth;
        if (args.has("failureDepth")) failureDepth = args.number("failureDepth");
        if (start) {
          // Replaces only the depth and keeps the tissues: a start at 40 with a failureDepth of 30
          // is planned from 30. In the other form failureDepth is handed to calculateBailoutPlan
          // instead.
          if (failureDepth) start->depth = *failureDepth;
          writeJson(out, calculateBailoutPlan(*start, bailout, settings, environment));
        } else {
          writeJson(out,
                    calculateBailoutPlan(*result, bailout, settings, environment, failureDepth));
        }
      }));
}

}  // namespace vodozor::dispatch
