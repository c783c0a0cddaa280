// The calculator, estimate and successive-dive entries of the call dispatch: argument reading
// (empty fields as null), the JSON of results, and bad input answered with an error object.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vodozor/dispatch.hpp"

namespace vodozor {
namespace {

using nlohmann::json;

// Sends the arguments through their JSON text, as a real caller would, and checks on every call
// that the answer parses and that its ok flag agrees with its shape. The callers then look only at
// the content.
json call(const std::string& name, const json& arguments) {
  const CallResult result = callFunction(name, arguments.dump());
  // With exceptions turned off, text that is not JSON gives a discarded value, which the next line
  // reports along with the raw answer.
  json parsed = json::parse(result.json, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << result.json;
  // A failure is {"error": {"code", "message"}}; a blend's own `error` is a code or null.
  const bool failure =
      parsed.is_object() && parsed.contains("error") && parsed["error"].is_object();
  EXPECT_EQ(result.ok, !failure) << result.json;
  return parsed;
}

TEST(ToolDispatch, ResultsAsJson) {
  struct Case {
    const char* name;
    json arguments;
    // Picks the part of the answer to compare; an empty pointer means the whole answer, for
    // functions that return a bare value.
    json::json_pointer pointer;
    json expected;
  };
  const json air = {{"o2", 21}};
  // The JSON library reads a braced list as an object when all its items are pairs starting with a
  // string, and otherwise as an array. So this is an array of two objects, and the number of
  // braces matters when a row is edited.
  const json twoDives = {{{"id", "a"}, {"depth", 18}, {"duration", 20}, {"gas", air}},
                         {{"id", "b"}, {"depth", 18}, {"duration", 20}, {"gas", air}}};
  // Arguments left out take defaults: the rock bottom row gives no sharing, stress factor or stop
  // flag, yet yields the 1284 liters of a shared 2.5 factor with a stop. Null is treated
  // differently by function: calculateMod answers with isValid false, while estimateNoDecoLimit
  // answers null as a whole. An unlimited dive has null minutes. Suggested intervals are rounded
  // up, 13 to 25 and 37 to 50.
  const std::vector<Case> cases = {
      {"calculateMod", {{"o2", 32}, {"ppo2", 1.4}}, json::json_pointer("/metersText"), "33.8"},
      {"calculateMod", {{"o2", nullptr}, {"ppo2", 1.4}}, json::json_pointer("/isValid"), false},
      {"calculateBestMix",
       {{"depth", 100}, {"depthUnit", "feet"}, {"ppo2", 1.4}},
       json::json_pointer("/percentText"),
       "34.6"},
      {"calculateEnd",
       {{"depth", 60}, {"o2", 18}, {"he", 45}, {"oxygenNarcotic", false}},
       json::json_pointer("/metersText"),
       "22.8"},
      {"calculateSac",
       {{"tankVolume", 12},
        {"startPressure", 200},
        {"endPressure", 50},
        {"averageDepth", 20},
        {"diveTime", 45}},
       json::json_pointer("/band"),
       "good"},
      {"calculateRockBottom",
       {{"maxDepth", 30},
        {"tankVolume", 12},
        {"sacRate", 20},
        {"ascentRate", 9},
        {"stopDepth", 5},
        {"stopDuration", 3}},
       json::json_pointer("/gasLitersRounded"),
       1284},
      {"computeTrimixBlend",
       {{"currentPressure", 0},
        {"currentO2", 21},
        {"currentHe", 0},
        {"targetPressure", 200},
        {"targetO2", 50},
        {"targetHe", 60}},
       json::json_pointer("/error"),
       "gasPercentageExceeds100"},
      {"convertUnit",
       {{"quantity", "volume"}, {"direction", "toImperial"}, {"value", 12}},
       json::json_pointer("/text"),
       "0.4238"},
      {"formatDisplayFixed", {{"value", 0.25}, {"decimals", 1}}, json::json_pointer(""), "0.3"},
      {"estimateNoDecoLimit",
       {{"depth", 12}, {"gfHigh", 85}, {"o2", 21}},
       json::json_pointer("/minutes"),
       138},
      {"estimateNoDecoLimit",
       {{"depth", 12}, {"gfHigh", 85}, {"o2", 21}},
       json::json_pointer("/basis"),
       {{"model", "closedForm"},
        {"descent", "notCounted"},
        {"gradientFactor", 85},
        {"waterVapour", false}}},
      {"estimateNoDecoLimit",
       {{"depth", 5}, {"gfHigh", 85}, {"o2", 21}},
       json::json_pointer("/unlimited"),
       true},
      {"estimateNoDecoLimit",
       {{"depth", 5}, {"gfHigh", 85}, {"o2", 21}},
       json::json_pointer("/minutes"),
       nullptr},
      {"analyzeSuccessiveDives",
       {{"dives", twoDives}, {"intervals", {{{"id", "i"}, {"minutes", nullptr}}}}},
       json::json_pointer("/ndlBasis/descent"),
       "loadedBefore"},
      {"estimateNoDecoLimit",
       {{"depth", nullptr}, {"gfHigh", 85}, {"o2", 21}},
       json::json_pointer(""),
       nullptr},
      {"analyzeSuccessiveDives",
       {{"dives", twoDives}, {"intervals", {{{"id", "i"}, {"minutes", nullptr}}}}},
       json::json_pointer("/suggestions/0"),
       {{"type", "interval"},
        {"index", 0},
        {"currentValue", nullptr},
        {"rawValue", 13},
        {"suggestedValue", 25}}},
      {"analyzeSuccessiveDives",
       {{"dives", twoDives}, {"intervals", {{{"id", "i"}, {"minutes", nullptr}}}}},
       json::json_pointer("/dives/1/ndlAvailable/minutes"),
       24},
      {"analyzeSuccessiveDives",
       {{"dives", json::array()}, {"intervals", json::array()}},
       json::json_pointer("/errors/0"),
       "No dives specified"},
      {"recommendSurfaceInterval", {{"raw", 37}}, json::json_pointer(""), 50},
  };
  for (const Case& c : cases) {
    const json result = call(c.name, c.arguments);
    // Stops here if the part is absent, because at() on the next line would throw for a pointer
    // that leads nowhere.
    ASSERT_TRUE(result.contains(c.pointer)) << c.name << " " << result.dump();
    // Numbers compare by value in this library, so an expected 138 also matches 138.0.
    EXPECT_EQ(result.at(c.pointer), c.expected) << c.name << " " << result.dump();
  }
}

// The rows cover text in place of a number, a missing value, decimals beyond the accepted range,
// an unknown argument name, a dive without gas, oxygen above 100 % and a tissue state with too few
// entries. Unlike a blend that cannot be made, which is a normal answer carrying its own code,
// these must fail the call itself.
TEST(ToolDispatch, BadInputIsAnErrorObject) {
  struct Case {
    const char* name;
    json arguments;
  };
  const std::vector<Case> cases = {
      {"computeNitroxBlend", {{"currentPressure", "x"}}},
      {"convertUnit", {{"quantity", "depth"}, {"direction", "toImperial"}}},
      {"formatDisplayFixed", {{"value", 1}, {"decimals", 99}}},
      {"calculateMod", {{"o2", 32}, {"ppo2", 1.4}, {"colour", "red"}}},
      {"analyzeSuccessiveDives", {{"dives", "two"}}},
      {"analyzeSuccessiveDives", {{"dives", {{{"depth", 18}, {"duration", 20}}}}}},  // no gas
      {"analyzeSuccessiveDives",
       {{"dives", {{{"depth", 18}, {"duration", 20}, {"gas", {{"o2", 120}}}}}}}},
      {"maximumTime", {{"state", {{"n2", {1}}, {"he", json::array()}}}, {"depth", 18}}},
  };
  for (const Case& c : cases) {
    // call has already checked that ok is false if an error object came back, so the code is all
    // that is left to compare.
    const json result = call(c.name, c.arguments);
    EXPECT_EQ(result.at("/error/code"_json_pointer), "invalid_argument")
        << c.name << " " << result.dump();
  }
}

}  // namespace
}  // namespace vodozor
