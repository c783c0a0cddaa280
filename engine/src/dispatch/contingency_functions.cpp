// Call-dispatch entries of the contingency plans and the worst-point bailout, and the reading of
// a plan file; the JSON form of their records is in vodozor/json/contingencies.hpp.
//
// calculateContingencies {input, deviations?}: deviations {extraDepth, extraTime (0 or more,
// default 5), lostGas, halfTime (default true)}.
// readPlanFile {file}: the plan input of a plan file or bare DivePlanInput (plan_file.hpp), as
// {isPlanFile, input} or, for a refused file, {isPlanFile, problem, problemCode}
// with the reason in English and as a code.
#include <nlohmann/json.hpp>

#include "function_table.hpp"
#include "vodozor/contingencies.hpp"
#include "vodozor/json/contingencies.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/plan_file.hpp"

namespace vodozor::dispatch {

void registerContingencyFunctions(FunctionTable& table) {
  table.add("calculatePlanWithBailout", {param<DivePlanInput>("input")}, returns<DivePlanResult>(),
            WritingHandler([](const Arguments& args, json_write::Writer& out) {
              writeJson(out, calculatePlanWithBailout(args.record<DivePlanInput>("input")));
            }));
  table.add("calculateContingencies",
            {param<DivePlanInput>("input"),
             optionalParam<ContingencyDeviations>("deviations",
                                                  "5 m deeper, 5 minutes longer, half the time")},
            [](const Arguments& args) {
              const DivePlanInput input = args.record<DivePlanInput>("input");
              const ContingencyDeviations deviations =
                  args.optionalRecord<ContingencyDeviations>("deviations")
                      .value_or(ContingencyDeviations{});
              return calculateContingencies(input, deviations);
            });
  table.add("readPlanFile", {Parameter{"file", returnsNamed("unknown"), false, {}}},
            returnsNamed("PlanFileRead"), [](const Arguments& args) -> nlohmann::json {
              const auto found = args.raw().find("file");
              return readPlanInput(found == args.raw().end() ? nlohmann::json() : *found);
            });
  table.add("calculateWorstPointBailout", {param<DivePlanInput>("input")},
            [](const Arguments& args) {
              return calculateWorstPointBailout(args.record<DivePlanInput>("input"));
            });
}

}  // namespace vodozor::dispatch
