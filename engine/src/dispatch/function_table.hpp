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

#include "../json/field_lists.hpp"
#include "vodozor/environment.hpp"
#include "vodozor/json/read.hpp"
#include "vodozor/json/writer.hpp"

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
