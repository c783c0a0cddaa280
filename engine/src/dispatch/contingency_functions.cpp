// Call-dispatch entries of the contingency plans and the worst-point bailout, with the JSON form
// of their records (camelCase, every field written; absent optional fields left out).
//
// calculateContingencies {input, deviations?}: deviations {extraDepth, extraTime (0 or more,
// default 5), lostGas, halfTime (default true)}.
// readPlanFile {file}: the plan input of a plan file or bare DivePlanInput (plan_file.hpp), as
// {isPlanFile, input} or, for a refused file, {isPlanFile, problem, problemCode}
// with the reason in English and as a code.
#include <nlohmann/json.hpp>

#include "function_table.hpp"
#include "vodozor/contingencies.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/plan_file.hpp"

namespace vodozor {

namespace {

template <class T>
void putOptional(nlohmann::json& j, const char* field, const std::optional<T>& value) {
  if (value) j[field] = *value;
}

double nonNegativeField(const json_read::Object& object, const char* field, double fallback) {
  const double value = object.number(field, fallback);
  if (value < 0) throw json_read::JsonReadError(field, "must be 0 or more");
  return value;
}

}  // namespace

void from_json(const nlohmann::json& j, ContingencyDeviations& d) {
  const ContingencyDeviations defaults;
  const json_read::Object o(j);
  d.extraDepth = nonNegativeField(o, "extraDepth", defaults.extraDepth);
  d.extraTime = nonNegativeField(o, "extraTime", defaults.extraTime);
  d.lostGas = o.boolean("lostGas", defaults.lostGas);
  d.halfTime = o.boolean("halfTime", defaults.halfTime);
}

void to_json(nlohmann::json& j, const ContingencyGas& g) {
  j = {{"tankId", g.tankId},   {"tankName", g.tankName},         {"gasName", g.gasName},
       {"gasUsed", g.gasUsed}, {"gasAvailable", g.gasAvailable}, {"isAdequate", g.isAdequate}};
}

void to_json(nlohmann::json& j, const ContingencySummary& s) {
  j = {{"isValid", s.isValid},
       {"totalRuntime", s.totalRuntime},
       {"totalDecoTime", s.totalDecoTime},
       {"firstStopDepth", s.firstStopDepth},
       {"cnsOxygenPercent", s.cnsOxygenPercent},
       {"otuUnits", s.otuUnits},
       {"gas", s.gas}};
  putOptional(j, "bailoutRuntime", s.bailoutRuntime);
  putOptional(j, "bailoutIsAdequate", s.bailoutIsAdequate);
}

void to_json(nlohmann::json& j, const ContingencyVariant& v) {
  j = {{"kind", v.kind},   {"maxDepth", v.maxDepth}, {"bottomTime", v.bottomTime},
       {"input", v.input}, {"result", v.result},     {"summary", v.summary}};
  putOptional(j, "lostTankId", v.lostTankId);
  putOptional(j, "lostTankName", v.lostTankName);
  putOptional(j, "lostGasName", v.lostGasName);
}

void to_json(nlohmann::json& j, const ContingencyResult& r) {
  j = {{"plan", r.plan}, {"variants", r.variants}};
}

void to_json(nlohmann::json& j, const BailoutPoint& p) {
  j = {{"levelIndex", p.levelIndex}, {"levelMinutes", p.levelMinutes},
       {"runTime", p.runTime},       {"depth", p.depth},
       {"isLevelEnd", p.isLevelEnd}, {"isBottomEnd", p.isBottomEnd}};
}

void to_json(nlohmann::json& j, const WorstPointBailout& w) {
  j = {{"isAvailable", w.isAvailable},
       {"pointsEvaluated", w.pointsEvaluated},
       {"messages", w.messages}};
  if (w.isAvailable) {
    j["point"] = w.point;
    j["bailout"] = w.bailout;
    j["totalLitersNeeded"] = w.totalLitersNeeded;
  }
}

}  // namespace vodozor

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
            returnsNamed("PlanFileRead"), [](const Arguments& args) {
              const auto found = args.raw().find("file");
              const PlanFileRead read =
                  readPlanInput(found == args.raw().end() ? nlohmann::json() : *found);
              nlohmann::json out = {{"isPlanFile", read.isPlanFile}};
              if (read.input) {
                out["input"] = *read.input;
              } else {
                out["problem"] = read.error;
                out["problemCode"] = read.errorCode;
              }
              return out;
            });
  table.add("calculateWorstPointBailout", {param<DivePlanInput>("input")},
            [](const Arguments& args) {
              return calculateWorstPointBailout(args.record<DivePlanInput>("input"));
            });
}

}  // namespace vodozor::dispatch
