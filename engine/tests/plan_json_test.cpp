// Plans by name through the call dispatch, and the JSON form of plan inputs and results.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "plan_test_support.hpp"
#include "vodozor/dispatch.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/json/plan.hpp"

namespace vodozor {
namespace {

using namespace vodozor::testing;
using nlohmann::json;

DivePlanInput decoDive() {
  DivePlanInput input = dive(45, 35, airAnd({ean50Stage(), oxygenStage()}));
  input.levels = {level(45, 25, 0), level(21, 10, 1, input.tanks[1].gas.id)};
  input.previousDiveTissues = createTissueState();
  input.surfaceIntervalMinutes = 90;
  return input;
}

TEST(PlanJson, InputAndResultSurviveARoundTrip) {
  const DivePlanInput input = decoDive();
  const json inputJson = input;
  EXPECT_EQ(json(inputJson.get<DivePlanInput>()), inputJson);
  const DivePlanResult plan = calculateDivePlan(input);
  const json planJson = plan;
  EXPECT_EQ(json(planJson.get<DivePlanResult>()), planJson);
  for (const char* field : {"isValid", "segments", "decoStops", "gasSwitches", "profilePoints",
                            "tankConsumption", "emergencyAnalysis", "tissueStateAtMaxDepth",
                            "finalTissueState", "maxGasDensity", "otuUnits"}) {
    EXPECT_TRUE(planJson.contains(field)) << field;
  }
  EXPECT_FALSE(planJson.contains("circuitType"));
  EXPECT_FALSE(planJson.contains("ccrMetrics"));
}

TEST(PlanJson, ReadingFillsDefaultsAndNamesBadFields) {
  const json minimal = json::parse(R"({"maxDepth": 18, "bottomTime": 20,
      "tanks": [{"gas": {"o2": 21}, "volume": 12, "startPressure": 200}]})");
  const DivePlanInput input = minimal.get<DivePlanInput>();
  ASSERT_EQ(input.tanks.size(), 1u);
  EXPECT_EQ(input.tanks[0].name, "Back Gas");
  EXPECT_EQ(input.tanks[0].reservePressure, 50);
  EXPECT_EQ(input.tanks[0].gasAvailable, 2400);
  EXPECT_EQ(input.diverProfile.gfLow, 30);
  EXPECT_EQ(calculateDivePlan(input).totalRuntime, 28);

  for (const auto& [text, problem] : std::vector<std::pair<std::string, std::string>>{
           {R"({"maxDepth": "deep"})", "maxDepth must be a number"},
           {R"({"tanks": [{"gas": {"o2": 21}, "volume": 12}]})", "tanks[0].startPressure"},
           {R"({"levels": [{"depth": 20}]})", "levels[0].duration"},
           {R"({"diverProfile": {"gfLow": true}})", "diverProfile.gfLow"}}) {
    try {
      (void)json::parse(text).get<DivePlanInput>();
      ADD_FAILURE() << text;
    } catch (const json_read::JsonReadError& error) {
      EXPECT_NE(std::string(error.what()).find(problem), std::string::npos) << error.what();
    }
  }
}

TEST(PlanJson, CallByNameGivesTheSamePlan) {
  const DivePlanInput input = decoDive();
  const CallResult result = callFunction("calculateDivePlan", json{{"input", input}}.dump());
  ASSERT_TRUE(result.ok) << result.json;
  EXPECT_EQ(json::parse(result.json), json(calculateDivePlan(input)));

  // A plan the engine refuses is a result, not a call failure.
  const CallResult refused = callFunction("calculateDivePlan", R"({"input": {}})");
  ASSERT_TRUE(refused.ok);
  EXPECT_FALSE(json::parse(refused.json)["isValid"].get<bool>());

  for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::string>>{
           {"calculateDivePlan", R"({"maxDepth": 40})"},
           {"calculateDivePlan", R"({"input": {"maxDepth": "x"}})"},
           {"turnPressure", R"({"totalGasNeeded": 100, "bottomVolume": 0})"},
           {"createTank", R"({"gas": {"o2": 21}, "volume": -1, "startPressure": 200})"}}) {
    const CallResult failed = callFunction(name, arguments);
    EXPECT_FALSE(failed.ok) << name << " " << arguments;
    EXPECT_EQ(json::parse(failed.json)["error"]["code"], "invalid_argument") << failed.json;
  }
}

// With two bad arguments the call names the first in parameter order, on every compiler (the
// order in which a call's own arguments are evaluated is left open by the language).
TEST(PlanJson, TheFirstBadArgumentIsTheOneReported) {
  for (const auto& [name, arguments, first] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"createTank", R"({"gas": {"o2": "x"}, "volume": -1, "startPressure": 200})", "gas.o2"},
           {"createTank", R"({"gas": {"o2": 21}, "volume": 10, "startPressure": 0,
                             "reservePressure": -1})",
            "startPressure"},
           {"gasVolumeUsed", R"({"sac": "a", "minutes": "b", "depth": 10})", "sac"},
           {"allocateTankConsumption", R"({"tanks": [], "gas": 5, "litres": "x"})", "gas"},
           {"accumulateCns", R"({"ppo2": "x", "minutes": null})", "ppo2"},
           {"accumulateOtu", R"({"ppo2": 1.4, "minutes": "x", "total": "y"})", "minutes"},
           {"calculateEmergencyAnalysis", R"({"plan": 1, "tanks": 2})", "plan"},
           {"turnPressure", R"({"totalGasNeeded": -1, "bottomVolume": 0})", "totalGasNeeded"},
           {"gasColor", R"({"gas": {"o2": 21, "isBottomGas": 1, "isDecoGas": 2}})",
            "gas.isBottomGas"},
           {"analyzeSuccessiveDives", R"({"dives": "none", "settings": {"gfHigh": "x"}})", "dives"},
           {"calculateBailoutPlan",
            R"({"result": 1, "bailoutConfig": {"bailoutTanks": []}, "failureDepth": "x"})",
            "result"}}) {
    const CallResult failed = callFunction(name, arguments);
    ASSERT_FALSE(failed.ok) << name;
    const std::string message = json::parse(failed.json)["error"]["message"];
    EXPECT_EQ(message.rfind(first + " ", 0), 0u) << name << ": " << message;
  }
}

}  // namespace
}  // namespace vodozor
