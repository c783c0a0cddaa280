// JSON records of the core and the call-by-name dispatch: lenient and strict reading, result
// shapes and the error object for every kind of bad call.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vodozor/dispatch.hpp"
#include "vodozor/json/core.hpp"

namespace vodozor {
namespace {

using nlohmann::json;

// Checks the JSON layer at two depths: reading and writing the core records directly, then calling
// functions by name with argument text. Successful calls go through callOk, which records a
// failure with the returned text if the call was refused and hands back the parsed result. That
// result can be fed into another call, as tissue states are here. Refused calls go to callFunction
// directly, since their text holds an error object with a code and a message. Record errors name a
// bare field such as o2, while dispatched ones put the path in front, as in gas.o2.
json callOk(std::string_view name, const json& arguments) {
  const CallResult result = callFunction(name, arguments.dump());
  EXPECT_TRUE(result.ok) << name << ": " << result.json;
  return json::parse(result.json);
}

TEST(CoreJson, RecordsRoundTrip) {
  const GasMix gas = createGasMix(18, 45, true, true, 1.6);
  const GasMix back = json(gas).get<GasMix>();
  // The id has to survive the round trip; a reader that generated a fresh one would break
  // references to the gas.
  EXPECT_EQ(back.id, gas.id);
  EXPECT_EQ(back.name, gas.name);
  EXPECT_EQ(back.n2, gas.n2);
  EXPECT_EQ(back.isDecoGas, true);
  EXPECT_EQ(back.mod, gas.mod);  // kept, although it was made for 1.6
  const TissueState state = loadConstantDepth(createTissueState(), 40, 20, gas);
  const TissueState stateBack = json(state).get<TissueState>();
  EXPECT_EQ(stateBack.n2, state.n2);
  EXPECT_EQ(stateBack.he, state.he);
  const json environment = Environment{"fresh", 1200};
  EXPECT_EQ(environment, json::parse(R"({"waterType":"fresh","altitude":1200})"));
  EXPECT_EQ(json(gasColor(gas)), json::parse(R"({"colorClass":"trimix","color":"#6a6090"})"));
}

TEST(CoreJson, LenientWhereDefaultsExist) {
  const Environment environment = json::object().get<Environment>();
  EXPECT_EQ(environment.waterType, "salt");
  EXPECT_EQ(environment.altitude, 0);
  const GasMix gas = json::parse(R"({"o2": 10, "he": 70})").get<GasMix>();
  EXPECT_EQ(gas.name, "Tx10/70");
  // The nitrogen share is what remains: 100 − 10 − 70 = 20.
  EXPECT_EQ(gas.n2, 20);
  // The depth is (13.999999999999998 − 1) × 10, just under 130, and is rounded down to 129.
  // Computing it in a different order could give 130 and break this.
  EXPECT_EQ(gas.mod, 129);  // 1.4 / 0.1 is 13.999999999999998
  EXPECT_EQ(gas.minDepth, 8);
  EXPECT_TRUE(gas.isBottomGas);
  EXPECT_FALSE(gas.isDecoGas);
  // No id was given, so the reader has to supply one, 36 characters long.
  EXPECT_EQ(gas.id.size(), 36u);
  // n2 is always derived, never trusted.
  EXPECT_EQ(json::parse(R"({"o2": 32, "n2": 50})").get<GasMix>().n2, 68);
}

TEST(CoreJson, StrictErrorsNameTheField) {
  // The texts are compared in full, so rewording a message breaks this test. Each input has one
  // fault, ranging from a missing field to a document that is not an object at all.
  const struct {
    const char* text;
    const char* message;
  } gasCases[] = {
      {R"({"he": 35})", "o2 is required"},
      {R"({"o2": "21"})", "o2 must be a number"},
      {R"({"o2": 120})", "o2 must be between 0 and 100"},
      {R"({"o2": 50, "he": 60})", "he plus o2 must not exceed 100"},
      {R"({"o2": 21, "isDecoGas": 1})", "isDecoGas must be true or false"},
      {R"({"o2": 21, "mod": 5.5})", "mod must be a whole number"},
      {R"([21])", "must be a JSON object"},
  };
  for (const auto& c : gasCases) {
    try {
      (void)json::parse(c.text).get<GasMix>();
      // Reached only when the read did not throw, which is itself the failure.
      ADD_FAILURE() << c.text;
    } catch (const json_read::JsonReadError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // Both arrays need one entry per compartment; two and zero entries are refused instead of being
  // padded.
  EXPECT_THROW((void)json::parse(R"({"n2": [1, 2], "he": []})").get<TissueState>(),
               json_read::JsonReadError);
  EXPECT_THROW((void)json::parse(R"({"altitude": "high"})").get<Environment>(),
               json_read::JsonReadError);
}

TEST(Dispatch, ResultsForSampleCalls) {
  // 1.4 / 0.4 comes out as 3.4999999999999996, so the depth is just under 25 m and rounds down to
  // 24. In the next call 1.6 / 0.32 is 5, giving 40 m.
  EXPECT_EQ(callOk("maxOperatingDepth", {{"o2", 40}}), 24);
  EXPECT_EQ(callOk("maxOperatingDepth", {{"o2", 32}, {"maxPpo2", 1.6}}), 40);
  EXPECT_EQ(callOk("gasMixName", {{"o2", 32.5}, {"he", 0}}), "EAN32.5");
  EXPECT_EQ(callOk("depthToPressure", {{"depth", 10}}), 2.0);
  EXPECT_EQ(callOk("stopDepths", {{"from", 12}, {"to", 4}, {"step", 3}}), json({12, 9, 6}));
  EXPECT_EQ(callOk("gasPresets", json::object()).size(), 8u);
  // Only the altitude is given and the water type falls back to salt. The result matches the
  // fresh-water value at the same altitude, because water does not affect saturation at the
  // surface.
  const json state = callOk("createTissueState", {{"environment", {{"altitude", 2000}}}});
  EXPECT_NEAR(state["n2"][15].get<double>(), 0.574834, 5e-7);
  const json ndl = callOk("noDecoLimit", {{"state", callOk("createTissueState", json::object())},
                                          {"depth", 30},
                                          {"gas", {{"o2", 21}}},
                                          {"gf", 70}});
  // One minute more than the 7 found when a descent is loaded first, since this state comes
  // straight from the surface.
  EXPECT_EQ(ndl, json::parse(R"({"unlimited": false, "minutes": 8})"));
  const json unlimited =
      callOk("noDecoLimit", {{"state", state}, {"depth", 3}, {"gas", {{"o2", 21}}}, {"gf", 70}});
  // An unlimited dive is written as a flag with null minutes, so that no number can be mistaken
  // for a real limit.
  EXPECT_EQ(unlimited, json::parse(R"({"unlimited": true, "minutes": null})"));
  // EAN50 is too rich at 25 m, and finding no gas is a successful call that returns null, not an
  // error. At 21 m the same gas is chosen. json::array makes sure the inner braces become a list
  // with one gas.
  EXPECT_EQ(callOk("selectDecoGas",
                   {{"gases", json::array({{{"o2", 50}, {"isDecoGas", true}}})}, {"depth", 25}}),
            nullptr);
  EXPECT_EQ(callOk("selectDecoGas", {{"gases", json::array({{{"o2", 50}, {"isDecoGas", true}}})},
                                     {"depth", 21}})["name"],
            "EAN50");
  // Blank argument text means no arguments.
  EXPECT_TRUE(callFunction("gasPresets", " \n").ok);
}

TEST(Dispatch, ErrorsAreObjectsWithCodes) {
  const json state = callOk("createTissueState", json::object());
  // Arguments are held as a std::string because some cases splice in a dumped tissue state. The
  // unknown key maxPO2 is refused, so a misspelt option cannot silently fall back to its default.
  // A zero step is an error here, although stopDepths itself answers it with an empty list. 1e999
  // does not fit a double and already fails in parsing, whereas 1e308 times 1e308 parses and only
  // overflows in the calculation, hence the different codes.
  const struct {
    const char* name;
    std::string arguments;
    const char* code;
    const char* message;  // substring
  } cases[] = {
      {"noSuchFunction", "{}", "unknown_function", "noSuchFunction"},
      {"maxOperatingDepth", "{\"o2\": ", "malformed_json", "not valid JSON"},
      {"maxOperatingDepth", "[40]", "invalid_argument", "JSON object"},
      {"maxOperatingDepth", "{}", "invalid_argument", "o2 is required"},
      {"maxOperatingDepth", R"({"o2": 40, "maxPO2": 1.4})", "invalid_argument", "maxPO2"},
      {"maxOperatingDepth", R"({"o2": 1e999})", "malformed_json", "not valid JSON"},
      {"noDecoLimit", R"({"depth": 30, "gas": {"o2": 21}, "gf": 70})", "invalid_argument",
       "state is required"},
      {"noDecoLimit",
       R"({"state": )" + state.dump() + R"(, "depth": 30, "gas": {"o2": "x"}, "gf": 70})",
       "invalid_argument", "gas.o2 must be a number"},
      {"ceilingDepth", R"({"state": {"n2": [1], "he": []}, "gf": 70})", "invalid_argument",
       "state.n2"},
      {"selectDecoGas", R"({"gases": [{"o2": 50}, {"o2": -1}], "depth": 3})", "invalid_argument",
       "gases[1].o2"},
      {"stopDepths", R"({"from": 12, "to": 3, "step": 0})", "invalid_argument", "step"},
      {"stopDepths", R"({"from": 1e12, "to": 0, "step": 1})", "invalid_argument", "step"},
      {"firstStopDepth", R"({"state": )" + state.dump() + R"(, "gf": 30, "step": -3})",
       "invalid_argument", "step must be greater than 0"},
      {"loadDepthChange",
       R"({"state": )" + state.dump() +
           R"(, "fromDepth": 0, "toDepth": 30, "rate": 0, "gas": {"o2": 21}})",
       "invalid_argument", "rate"},
      {"depthToPressure", R"({"depth": 1e308, "factor": 1e308})", "out_of_range", "finite"},
      {"createTissueState", R"({"environment": {"waterType": 7}})", "invalid_argument",
       "environment.waterType"},
  };
  for (const auto& c : cases) {
    const CallResult result = callFunction(c.name, c.arguments);
    EXPECT_FALSE(result.ok) << c.name << " " << c.arguments;
    // The failure text has to be valid JSON too, so callers can parse the result without first
    // looking at ok.
    const json error = json::parse(result.json);
    ASSERT_TRUE(error.contains("error")) << result.json;
    EXPECT_EQ(error["error"]["code"], c.code) << c.arguments;
    EXPECT_NE(error["error"]["message"].get<std::string>().find(c.message), std::string::npos)
        << result.json;
  }
}

TEST(Dispatch, EveryCoreFunctionIsListed) {
  // The check goes one way: each name below must be listed, and further functions may be listed as
  // well. Renaming or dropping one fails here, with its name in the message.
  const std::vector<std::string> names = functionNames();
  for (const char* name : {"surfacePressure",
                           "waterPressureFactor",
                           "depthToPressure",
                           "pressureToDepth",
                           "inspiredInertPressure",
                           "metersToFeet",
                           "feetToMeters",
                           "barToPsi",
                           "psiToBar",
                           "createGasMix",
                           "gasMixName",
                           "maxOperatingDepth",
                           "minimumOperatingDepth",
                           "partialPressureO2",
                           "equivalentNarcoticDepth",
                           "gasDensity",
                           "checkGasSafety",
                           "selectDecoGas",
                           "gasColor",
                           "gasPresets",
                           "createTissueState",
                           "loadConstantDepth",
                           "loadDepthChange",
                           "applySurfaceInterval",
                           "ceilingDepth",
                           "isNoDeco",
                           "firstStopDepth",
                           "gradientFactorAtDepth",
                           "stopDepths",
                           "stopTimeToClear",
                           "noDecoLimit"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST(Dispatch, InvalidUtf8NameStillGivesValidJson) {
  // The bytes 0xff and 0xfe never occur in UTF-8. The unknown name is quoted in the error message,
  // and nlohmann's dump throws on invalid UTF-8 by default, so the error path has to deal with
  // such bytes before or while writing.
  const CallResult result = callFunction("\xff\xfe", "{}");
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(json::accept(result.json));
}

}  // namespace
}  // namespace vodozor
