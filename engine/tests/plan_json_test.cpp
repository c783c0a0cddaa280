// Plans by name through the call dispatch, and the JSON form of plan inputs and results.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "../src/json/field_lists.hpp"
#include "../src/json/field_lists_contingencies.hpp"
#include "../src/json/field_lists_replay.hpp"
#include "../src/json/field_lists_tools.hpp"
#include "plan_test_support.hpp"
#include "vodozor/dispatch.hpp"
#include "vodozor/dive_planner.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/rebreather.hpp"

namespace vodozor {
namespace {

using namespace vodozor::testing;
using nlohmann::json;

// Builds the input shared by the round-trip and call-by-name tests. It has two levels, a named
// gas, earlier tissue loading and a surface interval, so nested lists and less common fields pass
// through the JSON code as well as the plain numbers.
DivePlanInput decoDive() {
  DivePlanInput input = dive(45, 35, airAnd({ean50Stage(), oxygenStage()}));
  // The level minutes add up to the bottom time given above: 25 + 10 = 35. The second level's gas
  // id is read from the finished input, so it names a gas that the dive really carries; keep the
  // index in step with the tank order.
  input.levels = {level(45, 25, 0), level(21, 10, 1, input.tanks[1].gas.id)};
  input.previousDiveTissues = createTissueState();
  input.surfaceIntervalMinutes = 90;
  return input;
}

TEST(PlanJson, InputAndResultSurviveARoundTrip) {
  const DivePlanInput input = decoDive();
  const json inputJson = input;
  // The comparison is between two JSON forms, not two structs: write, read, write again. A field
  // that is written but lost or altered on reading shows up as a difference.
  EXPECT_EQ(json(inputJson.get<DivePlanInput>()), inputJson);
  const DivePlanResult plan = calculateDivePlan(input);
  const json planJson = plan;
  EXPECT_EQ(json(planJson.get<DivePlanResult>()), planJson);
  // A field absent from the written form would be absent on both sides of the comparison above and
  // go unnoticed there, so the expected names are checked separately.
  for (const char* field : {"isValid", "segments", "decoStops", "gasSwitches", "profilePoints",
                            "tankConsumption", "emergencyAnalysis", "tissueStateAtMaxDepth",
                            "finalTissueState", "maxGasDensity", "otuUnits"}) {
    EXPECT_TRUE(planJson.contains(field)) << field;
  }
  // This dive is open circuit, so the rebreather fields must be left out entirely. A key holding
  // null would still count as contained and fail here.
  EXPECT_FALSE(planJson.contains("circuitType"));
  EXPECT_FALSE(planJson.contains("ccrMetrics"));
}

TEST(PlanJson, ReadingFillsDefaultsAndNamesBadFields) {
  // Only the depth, the time and one tank with its oxygen share, volume and start pressure are
  // given; every other value checked below has to come from defaults.
  const json minimal = json::parse(R"({"maxDepth": 18, "bottomTime": 20,
      "tanks": [{"gas": {"o2": 21}, "volume": 12, "startPressure": 200}]})");
  const DivePlanInput input = minimal.get<DivePlanInput>();
  ASSERT_EQ(input.tanks.size(), 1u);
  EXPECT_EQ(input.tanks[0].name, "Back Gas");
  EXPECT_EQ(input.tanks[0].reservePressure, 50);
  // The full contents count, 12 x 200 = 2400. The default reserve of 50 is not taken off, which
  // would give 1800.
  EXPECT_EQ(input.tanks[0].gasAvailable, 2400);
  EXPECT_EQ(input.diverProfile.gfLow, 30);
  // The text asks for 20 minutes at depth; the rest of the 28 follows from the defaulted profile,
  // so changing a default that affects timing can move this figure.
  EXPECT_EQ(calculateDivePlan(input).totalRuntime, 28);

  // Each row pairs a text with a fragment its error must contain. The fragment carries the path to
  // the field, including the list index, as in tanks[0].startPressure for the first tank.
  for (const auto& [text, problem] : std::vector<std::pair<std::string, std::string>>{
           {R"({"maxDepth": "deep"})", "maxDepth must be a number"},
           {R"({"tanks": [{"gas": {"o2": 21}, "volume": 12}]})", "tanks[0].startPressure"},
           {R"({"levels": [{"depth": 20}]})", "levels[0].duration"},
           {R"({"diverProfile": {"gfLow": true}})", "diverProfile.gfLow"}}) {
    try {
      (void)json::parse(text).get<DivePlanInput>();
      // Reached only when the read succeeds. The failure is recorded without leaving the test, so
      // the remaining rows still run; an exception of another type is not caught here and fails
      // the test.
      ADD_FAILURE() << text;
    } catch (const json_read::JsonReadError& error) {
      EXPECT_NE(std::string(error.what()).find(problem), std::string::npos) << error.what();
    }
  }
}

TEST(PlanJson, CallByNameGivesTheSamePlan) {
  const DivePlanInput input = decoDive();
  // The inner pair begins with a string, so the JSON library builds an object, {"input": ...}.
  // Arguments are thus passed by parameter name.
  const CallResult result = callFunction("calculateDivePlan", json{{"input", input}}.dump());
  ASSERT_TRUE(result.ok) << result.json;
  EXPECT_EQ(json::parse(result.json), json(calculateDivePlan(input)));

  // A plan the engine refuses is a result, not a call failure.
  const CallResult refused = callFunction("calculateDivePlan", R"({"input": {}})");
  ASSERT_TRUE(refused.ok);
  EXPECT_FALSE(json::parse(refused.json)["isValid"].get<bool>());

  // The rows fail at different stages: the input parameter is missing because its field sits at
  // the top level, a nested field has the wrong type, and two numbers have the right type but an
  // unacceptable value. All must share one error code.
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
  // Each row has at least two bad arguments and the path of the one that must be named. In the
  // allocateTankConsumption row the empty tank list is acceptable, so gas is the first bad one. In
  // the gasColor row the order applies inside a single argument.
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
    // Fatal, because a successful result has no error message for the next lines to read.
    ASSERT_FALSE(failed.ok) << name;
    const std::string message = json::parse(failed.json)["error"]["message"];
    // Searching backwards from position 0 can match only at the start of the message. The added
    // space ends the path, so a message about "gas.o2" does not pass where "gas" is expected.
    EXPECT_EQ(message.rfind(first + " ", 0), 0u) << name << ": " << message;
  }
}

// The direct writer emits fields in list order, so every list must be in the key order a
// document keeps, or written results would differ from their documents.
template <class T>
void expectSorted(const char* record) {
  // A default value is enough, since only the field names passed to the visitor matter. Each
  // listed type must therefore be constructible from empty braces.
  const T value{};
  std::string previous;
  jsonFields(value, [&](const char* name, const auto&, FieldRule = {}) {
    // Strictly less, so a name listed twice fails as well. The comparison is by character code,
    // the order the JSON library's default object uses: "gfHigh" comes before "gfLow", and
    // capitals come before small letters. The empty starting string lets the first name pass.
    EXPECT_LT(previous, std::string(name)) << record;
    previous = name;
  });
}

// The types are listed by hand. A record with a new field list is checked only once it has a line
// here.
TEST(PlanJson, FieldListsAreInKeyOrder) {
  expectSorted<Environment>("Environment");
  expectSorted<GasMix>("GasMix");
  expectSorted<TissueState>("TissueState");
  expectSorted<GasSafety>("GasSafety");
  expectSorted<GasColor>("GasColor");
  expectSorted<GasPreset>("GasPreset");
  expectSorted<LoopComposition>("LoopComposition");
  expectSorted<PlannerSettings>("PlannerSettings");
  expectSorted<DiveLevel>("DiveLevel");
  expectSorted<Tank>("Tank");
  expectSorted<SetpointConfig>("SetpointConfig");
  expectSorted<CcrConfig>("CcrConfig");
  expectSorted<BailoutConfig>("BailoutConfig");
  expectSorted<DivePlanInput>("DivePlanInput");
  expectSorted<TankUsage>("TankUsage");
  expectSorted<PlanMessage>("PlanMessage");
  expectSorted<VerdictReason>("VerdictReason");
  expectSorted<Verdict>("Verdict");
  expectSorted<PlanSegment>("PlanSegment");
  expectSorted<DecoStop>("DecoStop");
  expectSorted<GasSwitch>("GasSwitch");
  expectSorted<ProfilePoint>("ProfilePoint");
  expectSorted<EmergencySegment>("EmergencySegment");
  expectSorted<EmergencyTankStatus>("EmergencyTankStatus");
  expectSorted<EmergencyAnalysis>("EmergencyAnalysis");
  expectSorted<CcrMetrics>("CcrMetrics");
  expectSorted<BailoutStart>("BailoutStart");
  expectSorted<BailoutGasRequirement>("BailoutGasRequirement");
  expectSorted<BailoutResult>("BailoutResult");
  expectSorted<DivePlanResult>("DivePlanResult");
  expectSorted<DepthFigure>("DepthFigure");
  expectSorted<BestMixResult>("BestMixResult");
  expectSorted<SacResult>("SacResult");
  expectSorted<RockBottomResult>("RockBottomResult");
  expectSorted<NitroxBlendResult>("NitroxBlendResult");
  expectSorted<TrimixBlendResult>("TrimixBlendResult");
  expectSorted<UnitConversion>("UnitConversion");
  expectSorted<NoDecoLimit>("NoDecoLimit");
  expectSorted<NoDecoBasis>("NoDecoBasis");
  expectSorted<NoDecoEstimate>("NoDecoEstimate");
  expectSorted<SuccessiveDive>("SuccessiveDive");
  expectSorted<SurfaceIntervalEntry>("SurfaceIntervalEntry");
  expectSorted<SafetyMargin>("SafetyMargin");
  expectSorted<SafetyMargins>("SafetyMargins");
  expectSorted<AnalyzedDive>("AnalyzedDive");
  expectSorted<SuccessiveSuggestion>("SuccessiveSuggestion");
  expectSorted<SuccessiveDivesAnalysis>("SuccessiveDivesAnalysis");
  expectSorted<LoggedGas>("LoggedGas");
  expectSorted<LoggedDiveSummary>("LoggedDiveSummary");
  expectSorted<LoggedDiveList>("LoggedDiveList");
  expectSorted<ReplayPoint>("ReplayPoint");
  expectSorted<CeilingViolation>("CeilingViolation");
  expectSorted<ReplayTank>("ReplayTank");
  expectSorted<LoggedDiveReplay>("LoggedDiveReplay");
  expectSorted<LoggedDiveReplan>("LoggedDiveReplan");
  expectSorted<ContingencyDeviations>("ContingencyDeviations");
  expectSorted<ContingencyGas>("ContingencyGas");
  expectSorted<ContingencySummary>("ContingencySummary");
  expectSorted<ContingencyVariant>("ContingencyVariant");
  expectSorted<ContingencyResult>("ContingencyResult");
  expectSorted<BailoutPoint>("BailoutPoint");
  expectSorted<WorstPointBailout>("WorstPointBailout");
  expectSorted<PlanFileRead>("PlanFileRead");
}

// Arguments are read from their text without a document: what a document would make of unusual
// but valid text must come out the same.
TEST(PlanJson, ArgumentTextReadsAsItsDocument) {
  const std::string tank = R"({"id": "t", "gas": {"id": "g", "o2": 21}, "volume": 12,
                               "startPressure": 200})";
  // The reference answer, kept as text. The variants below splice in the same tank string, so they
  // differ from it only in how the arguments are written.
  const std::string plain = callFunction("calculateDivePlan",
                                         R"({"input": {"maxDepth": 30, "bottomTime": 20,
                                             "tanks": [)" +
                                             tank + "]}}")
                                .json;
  for (const std::string& arguments : std::vector<std::string>{
           // escaped key names, unknown fields, nulls for defaults, blanks and a byte order mark
           R"({"input": {"max\u0044epth": 30, "bottomTime": 20, "notes": {"a": [1, {"b": null}]},
               "diverProfile": null, "levels": null, "tanks": [)" +
               tank + "]}}",
           "\xEF\xBB\xBF \n{\"input\" :{ \"tanks\" : [" + tank +
               "] ,\"bottomTime\":2e1, \"maxDepth\":30.0}}\n",
           // a repeated name counts once, with its last value
           R"({"input": {"maxDepth": 12, "bottomTime": 20, "tanks": [)" + tank +
               R"(], "maxDepth": 30}})"}) {
    // The texts are compared unparsed, so key order and number formatting must agree too.
    EXPECT_EQ(callFunction("calculateDivePlan", arguments).json, plain) << arguments;
  }

  // Message parameters keep whole numbers whole and written decimals as written.
  const std::string message =
      R"({"type": "warning", "code": "C", "message": "m", "params": {"a": 3, "b": 3.0,
          "c": -7, "d": 1e2, "e": "x\u00e9", "f": 99999999999}})";
  const auto params = json::parse(message).get<PlanMessage>().params;
  // Compared as text because the JSON library treats 3 and 3.0 as equal. 1e2 comes back as 100.0,
  // and 99999999999, which is beyond the 32-bit integer range, comes back as a decimal.
  EXPECT_EQ(json(params).dump(), R"({"a":3,"b":3.0,"c":-7,"d":100.0,"e":"xé","f":99999999999.0})");

  // Records nested without end are refused, not followed.
  std::string deep = R"({"isValid": true})";
  // A plan can hold a bailout result, which can itself hold a plan. Each pass wraps the text in
  // two more objects, so 200 passes put the innermost plan 400 objects down, in text that is still
  // well formed.
  for (int i = 0; i < 200; ++i) {
    deep =
        R"({"isValid": true, "bailoutResult": {"isAdequate": true, "ocPlanResult": )" + deep + "}}";
  }
  const CallResult refused =
      callFunction("calculateBailoutPlan", R"({"bailoutConfig": {}, "result": )" + deep + "}");
  ASSERT_FALSE(refused.ok);
  EXPECT_NE(refused.json.find("is nested too deeply"), std::string::npos) << refused.json;
}

// The bailout begins from the rebreather plan's tissue state at its deepest point and that depth;
// given those alone, it is the same bailout as when given the whole plan.
TEST(PlanJson, BailoutFromItsStartIsTheBailoutFromTheWholePlan) {
  // The gas supply is described by the rebreather settings alone. The bailout tanks stay out of
  // the plan input and are handed only to the bailout calls.
  DivePlanInput input;
  input.maxDepth = 45;
  input.bottomTime = 30;
  input.circuitType = kClosedCircuit;
  CcrConfig ccr;
  ccr.diluent = createGasMix(21, 35, true, false);
  ccr.diluentTank = createTank(*ccr.diluent, 3, 200, 50, "Diluent");
  ccr.o2Tank = createTank(createGasMix(100, 0, false, false), 3, 200, 50, "Oxygen");
  input.ccrConfig = ccr;
  BailoutConfig bailout;
  bailout.enabled = true;
  bailout.bailoutTanks = {createTank(createGasMix(21, 35, true, false), 11, 200),
                          createTank(createGasMix(50, 0, false, true), 7, 200)};
  const DivePlanResult plan = calculateDivePlan(input);
  // Must hold before the next line dereferences the optional state.
  ASSERT_TRUE(plan.tissueStateAtMaxDepth);
  const json start = BailoutStart{*plan.tissueStateAtMaxDepth, plan.maxDepth};

  // The second element holds optional arguments merged into both calls: none, a failure depth of
  // 30 that differs from the 45 planned, and changed settings with altitude. The start must stand
  // in for the plan in each case.
  for (const auto& [config, extra] : std::vector<std::pair<BailoutConfig, json>>{
           {bailout, json::object()},
           {bailout, {{"failureDepth", 30}}},
           {bailout, {{"settings", {{"sacRate", 25}}}, {"environment", {{"altitude", 900}}}}}}) {
    // The two argument objects differ in one key only, result against start, so any difference in
    // the answers comes from that.
    json whole = {{"result", plan}, {"bailoutConfig", config}};
    json narrow = {{"start", start}, {"bailoutConfig", config}};
    whole.update(extra);
    narrow.update(extra);
    const CallResult fromWhole = callFunction("calculateBailoutPlan", whole.dump());
    const CallResult fromStart = callFunction("calculateBailoutPlan", narrow.dump());
    ASSERT_TRUE(fromWhole.ok) << fromWhole.json;
    EXPECT_EQ(fromStart.json, fromWhole.json) << extra;
  }

  // Without tanks there is no bailout plan to show.
  const CallResult none = callFunction(
      "calculateBailoutPlan", json{{"start", start}, {"bailoutConfig", BailoutConfig{}}}.dump());
  // A default configuration has no tanks, yet the call itself succeeds; the problem is reported
  // inside the result through its message code.
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(json::parse(none.json)["ocPlanResult"].is_null());
  EXPECT_NE(none.json.find("BAILOUT_NO_TANKS"), std::string::npos);
}

}  // namespace
}  // namespace vodozor
