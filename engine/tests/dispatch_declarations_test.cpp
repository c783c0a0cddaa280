// The function table's declarations are what the interface's typed calls are generated from: a
// parameter declared optional must really be optional, a declared type must be what the handler
// reads, and a record field the field list leaves optional must not be required on reading.
// Every function is called with values made from its declaration alone: the call may refuse a
// value (a range, a plan problem), but never because something declared optional is missing or
// because a value of the declared type has the wrong type.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "../src/dispatch/function_table.hpp"
#include "vodozor/dispatch.hpp"

namespace vodozor {
namespace {

using json_describe::Describe;
using json_describe::Fields;

// The smallest value of a declared type: numbers 1, texts "1", empty lists, records with their
// required fields only. `possible` turns false for a type the interface describes by hand.
class Sample final : public json_describe::TypeSink {
 public:
  static nlohmann::json of(Describe describe, bool& possible) {
    Sample sample(possible);
    describe(sample);
    return sample.value_;
  }

  void number() override { value_ = 1.0; }
  void integer() override { value_ = 1; }
  void string() override { value_ = "1"; }
  void flag() override { value_ = true; }
  void params() override { value_ = nlohmann::json::object(); }
  void list(Describe) override { value_ = nlohmann::json::array(); }
  void nullable(Describe value) override { value_ = of(value, possible_); }
  void record(std::string_view, Fields (*fields)()) override {
    value_ = nlohmann::json::object();
    for (const json_describe::Field& field : fields()) {
      if (field.rule.required) value_[field.name] = of(field.type, possible_);
    }
  }
  void named(std::string_view) override { possible_ = false; }

 private:
  explicit Sample(bool& possible) : possible_(possible) {}
  bool& possible_;
  nlohmann::json value_;
};

nlohmann::json sampleOf(const dispatch::ValueType& type, bool& possible) {
  if (type.named != nullptr) {
    possible = false;
    return nullptr;
  }
  return Sample::of(type.describe, possible);
}

// The declaration is broken if the engine answers that a value is missing or of the wrong type.
bool refusesTheDeclaration(const CallResult& result) {
  if (result.ok) return false;
  const std::string text = result.json;
  // The texts end the message (a list of a fixed length says how long it must be instead).
  for (const std::string_view problem :
       {"is required\"", "must be a number\"", "must be a string\"", "must be a JSON object\"",
        "must be an array\"", "must be true or false\"", "unknown argument"}) {
    if (text.find(problem) != std::string::npos) return true;
  }
  return false;
}

TEST(DispatchDeclarations, CallsMadeFromTheDeclarationsAreUnderstood) {
  for (const auto& [name, entry] : dispatch::functionTable().entries()) {
    // Only the required parameters, then every parameter that can be made.
    nlohmann::json required = nlohmann::json::object();
    nlohmann::json full = nlohmann::json::object();
    bool possible = true;
    for (const dispatch::Parameter& parameter : entry.parameters) {
      bool made = true;
      const nlohmann::json value = sampleOf(parameter.type, made);
      if (!parameter.optional) {
        possible = possible && made;
        required[parameter.name] = value;
      }
      if (made) full[parameter.name] = value;
    }
    if (!possible) continue;  // a parameter the interface describes by hand
    for (const nlohmann::json& arguments : {required, full}) {
      const CallResult result = callFunction(name, arguments.dump());
      EXPECT_FALSE(refusesTheDeclaration(result))
          << name << "(" << arguments.dump() << ") -> " << result.json;
    }
  }
}

}  // namespace
}  // namespace vodozor
