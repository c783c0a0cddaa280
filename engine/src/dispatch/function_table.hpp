// The table behind callFunction: each source file registers a group of functions.
//
// To add a group: write engine/src/dispatch/<group>_functions.cpp with
//   void registerXxxFunctions(FunctionTable& table) {
//     table.add("name", {"param", "other"}, [](const Arguments& args) -> nlohmann::json {
//       const double param = args.number("param");
//       const GasMix other = args.record<GasMix>("other");
//       return someFunction(param, other);
//     });
//   }
// declare it below and call it from registry.cpp.
//
// Read the arguments into locals one statement at a time, in parameter order, as
// core_functions.cpp does, never several readers inside one call expression: C++ leaves the order
// in which a call's arguments are evaluated open, g++ (native) and clang (WebAssembly) differ, and
// a call with two bad arguments would then report a different error on each platform.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vodozor/environment.hpp"
#include "vodozor/json/read.hpp"
#include "vodozor/json/writer.hpp"

namespace vodozor::dispatch {

// A valid argument set whose result cannot be represented (reported as "out_of_range").
class RangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The argument object of one call. Readers throw json_read::JsonReadError naming the argument,
// which callFunction reports as "invalid_argument".
class Arguments {
 public:
  explicit Arguments(const nlohmann::json& object) : object_(object), reader_(object) {}

  double number(std::string_view name) const { return reader_.number(name); }
  double number(std::string_view name, double fallback) const {
    return reader_.number(name, fallback);
  }
  // A finite number that must be greater than 0.
  double positiveNumber(std::string_view name) const;
  double positiveNumber(std::string_view name, double fallback) const;
  bool boolean(std::string_view name) const { return reader_.boolean(name); }
  std::string text(std::string_view name) const { return reader_.text(name); }
  template <class T>
  T record(std::string_view name) const {
    return reader_.record<T>(name);
  }
  template <class T>
  std::vector<T> list(std::string_view name) const {
    return reader_.list<T>(name);
  }
  // The optional "environment" argument; missing or null is salt water at sea level.
  Environment environment() const;

  const nlohmann::json& raw() const { return object_; }

 private:
  const nlohmann::json& object_;
  json_read::Object reader_;
};

using Handler = std::function<nlohmann::json(const Arguments&)>;
// For the large results (plans): writes the result's JSON text directly (json/writer.hpp), the
// same bytes the Handler's document would dump to, without building the document.
using WritingHandler = std::function<void(const Arguments&, json_write::Writer&)>;

struct FunctionEntry {
  std::vector<std::string> parameters;  // every accepted argument name
  Handler handler;                      // empty when `writing` serves the function
  WritingHandler writing;
};

class FunctionTable {
 public:
  void add(std::string name, std::vector<std::string> parameters, Handler handler);
  void add(std::string name, std::vector<std::string> parameters, WritingHandler writing);
  const FunctionEntry* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, FunctionEntry, std::less<>> entries_;
};

// The full table, built once from the group registrations in registry.cpp.
const FunctionTable& functionTable();

void registerCoreFunctions(FunctionTable& table);

}  // namespace vodozor::dispatch
