// The table behind callFunction: each source file registers a group of functions.
//
// Every function is declared once, where it is registered: its name, each parameter's name and
// type (and whether it may be left out, with what it means then), and the result's type. The
// interface's typed calls are generated from these declarations
// (engine/tools/make_ts_bindings.cpp). To add a group: write
// engine/src/dispatch/<group>_functions.cpp with
//   void registerXxxFunctions(FunctionTable& table) {
//     table.add("name", {param<double>("param"), optionalParam<GasMix>("other", "air")},
//               [](const Arguments& args) {
//                 const double param = args.number("param");
//                 const GasMix other = args.optionalRecord<GasMix>("other").value_or(air());
//                 return someFunction(param, other);
//               });
//   }
// declare it below and call it from registry.cpp. The result's type is what the handler returns
// (a record, number, text, flag or list of them); a handler that builds a document names the type
// the interface gives it (`returnsNamed`), one that writes its result directly gives
// `returns<Record>()`.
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
#include <type_traits>
#include <vector>

#include "../json/describe.hpp"
#include "../json/field_lists.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/json/read.hpp"
#include "vodozor/json/writer.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor::dispatch {

// A valid argument set whose result cannot be represented (reported as "out_of_range").
class RangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The argument object of one call, read straight from its text: each argument's value is kept as
// text and read into a record or number only when the handler asks for it (no document is built
// unless a handler asks for raw()). Readers throw json_read::JsonReadError naming the argument,
// which callFunction reports as "invalid_argument".
class Arguments {
 public:
  // `text` is a JSON object already checked to be well formed (or blank: no arguments).
  explicit Arguments(std::string_view text);

  bool has(std::string_view name) const;  // present and not null
  double number(std::string_view name) const;
  double number(std::string_view name, double fallback) const {
    return has(name) ? number(name) : fallback;
  }
  // A finite number that must be greater than 0.
  double positiveNumber(std::string_view name) const;
  double positiveNumber(std::string_view name, double fallback) const;
  bool boolean(std::string_view name) const;
  std::string text(std::string_view name) const;
  template <class T>
  T record(std::string_view name) const {
    if constexpr (json_read::ListedForReading<T>) {
      T value{};
      read(name, value);
      return value;
    } else {
      return json_read::Object(raw()).record<T>(name);
    }
  }
  template <class T>
  std::optional<T> optionalRecord(std::string_view name) const {
    if (!has(name)) return std::nullopt;
    return record<T>(name);
  }
  template <class T>
  std::vector<T> list(std::string_view name) const {
    if constexpr (json_read::ListedForReading<T>) {
      std::vector<T> items;
      read(name, items);
      return items;
    } else {
      return json_read::Object(raw()).list<T>(name);
    }
  }
  // The optional "environment" argument; missing or null is salt water at sea level.
  Environment environment() const;

  // The names given, each once (the last of repeated names counts, as in a document).
  std::vector<std::string> names() const;
  // The arguments as a document, built on first use.
  const nlohmann::json& raw() const;

 private:
  struct Member {
    std::string name;
    std::string_view text;
  };
  const Member* find(std::string_view name) const;
  // Reads the named argument's text into `value`; a missing or null argument "is required".
  template <class T>
  void read(std::string_view name, T& value) const {
    const Member* member = find(name);
    if (member == nullptr || member->text == "null") {
      throw json_read::JsonReadError(std::string(name), "is required");
    }
    json_read::Reader reader(member->text);
    reader.push(name);
    json_read::readValue(reader, value);
  }

  std::string_view text_;
  std::vector<Member> members_;
  mutable std::optional<nlohmann::json> tree_;
};

using Handler = std::function<nlohmann::json(const Arguments&)>;
// For the large results (plans): writes the result's JSON text directly (json/writer.hpp), the
// same bytes the Handler's document would dump to, without building the document.
using WritingHandler = std::function<void(const Arguments&, json_write::Writer&)>;

// The JSON type of a parameter or a result: one of the engine's own (json/describe.hpp), or the
// name of a type the interface describes by hand (for a result built here as a document).
struct ValueType {
  json_describe::Describe describe = nullptr;
  const char* named = nullptr;
};

template <class T>
constexpr ValueType returns() {
  return {&json_describe::describe<T>, nullptr};
}
constexpr ValueType returnsNamed(const char* name) { return {nullptr, name}; }

struct Parameter {
  const char* name;
  ValueType type;
  bool optional = false;  // may be left out or null
  std::string fallback;   // what leaving it out means, for the interface's notes
};

template <class T>
Parameter param(const char* name) {
  return {name, returns<T>(), false, {}};
}
template <class T>
Parameter optionalParam(const char* name, const char* fallback = "") {
  return {name, returns<T>(), true, fallback};
}
template <class T>
Parameter optionalParam(const char* name, double fallback) {
  return {name, returns<T>(), true, formatShortest(fallback)};
}

struct FunctionEntry {
  std::vector<Parameter> parameters;  // every accepted argument
  ValueType result;
  Handler handler;  // empty when `writing` serves the function
  WritingHandler writing;
};

class FunctionTable {
 public:
  void add(std::string name, std::vector<Parameter> parameters, ValueType result, Handler handler);
  void add(std::string name, std::vector<Parameter> parameters, ValueType result,
           WritingHandler writing);
  // The result's type is the type the handler returns.
  template <class F>
  requires std::is_invocable_v<const F&, const Arguments&>
  void add(std::string name, std::vector<Parameter> parameters, F handler) {
    using Result = std::decay_t<std::invoke_result_t<const F&, const Arguments&>>;
    static_assert(!std::is_same_v<Result, nlohmann::json>,
                  "a handler that builds a document names its result: returnsNamed(...)");
    add(std::move(name), std::move(parameters), returns<Result>(),
        Handler([handler = std::move(handler)](const Arguments& args) {
          return nlohmann::json(handler(args));
        }));
  }
  // Every function with its declaration, by name.
  const std::map<std::string, FunctionEntry, std::less<>>& entries() const { return entries_; }
  const FunctionEntry* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, FunctionEntry, std::less<>> entries_;
};

// The full table, built once from the group registrations in registry.cpp.
const FunctionTable& functionTable();

void registerCoreFunctions(FunctionTable& table);

}  // namespace vodozor::dispatch
