// Checked reading of JSON records: the helpers every json/*.cpp reader uses, so that a bad field
// always fails the same way, as a JsonReadError naming the field, and never with a raw library
// exception or a silently wrong value.
//
// Pattern for a record's reader (see json/core.cpp):
//   void from_json(const nlohmann::json& j, Record& r) {
//     const json_read::Object object(j);             // must be a JSON object
//     r.depth = object.number("depth");              // required finite number
//     r.rate = object.number("rate", 9.0);           // optional, default when missing or null
//     r.gas = object.record<GasMix>("gas");          // nested record, errors say "gas.o2 ..."
//   }
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vodozor::json_read {

// A field is missing, has the wrong type or an unusable value.
// what() is "<path> <problem>", e.g. "gas.o2 must be a number".
class JsonReadError : public std::runtime_error {
 public:
  JsonReadError(std::string path, std::string problem);
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
};

// Text for a field inside a parent path: "gas" + "o2" -> "gas.o2".
std::string fieldPath(std::string_view parent, std::string_view field);
// Text for an item of a list: "tanks" + 2 -> "tanks[2]".
std::string itemPath(std::string_view list, std::size_t index);

// The value must be a finite number (integers are accepted); `what` names it in the error.
double finiteNumber(const nlohmann::json& value, std::string_view what);

// Reads a record (any type with from_json); errors inside it are prefixed with `what`.
template <class T>
T recordAt(const nlohmann::json& value, std::string_view what) {
  try {
    return value.get<T>();
  } catch (const JsonReadError& error) {
    throw JsonReadError(fieldPath(what, error.path()), error.problem());
  } catch (const nlohmann::json::exception&) {
    throw JsonReadError(std::string(what), "has the wrong type");
  }
}

// A JSON object being read field by field.
class Object {
 public:
  // Throws unless `value` is an object ("must be a JSON object").
  explicit Object(const nlohmann::json& value);

  bool has(std::string_view field) const;  // present and not null

  double number(std::string_view field) const;
  double number(std::string_view field, double fallback) const;
  bool boolean(std::string_view field) const;
  bool boolean(std::string_view field, bool fallback) const;
  std::string text(std::string_view field) const;
  std::string text(std::string_view field, const std::string& fallback) const;
  // A number that must be a whole value within the int range.
  int integer(std::string_view field) const;
  int integer(std::string_view field, int fallback) const;

  template <class T>
  T record(std::string_view field) const {
    return recordAt<T>(require(field), field);
  }
  template <class T>
  std::optional<T> optionalRecord(std::string_view field) const {
    if (!has(field)) return std::nullopt;
    return recordAt<T>(require(field), field);
  }
  // The items' errors name them "field[i]..." (the text is made only when one fails).
  template <class T>
  std::vector<T> list(std::string_view field) const {
    const nlohmann::json& array = require(field);
    if (!array.is_array()) throw JsonReadError(std::string(field), "must be an array");
    std::vector<T> items;
    items.reserve(array.size());
    for (std::size_t i = 0; i < array.size(); ++i) {
      try {
        items.push_back(array[i].get<T>());
      } catch (const JsonReadError& error) {
        throw JsonReadError(fieldPath(itemPath(field, i), error.path()), error.problem());
      } catch (const nlohmann::json::exception&) {
        throw JsonReadError(itemPath(field, i), "has the wrong type");
      }
    }
    return items;
  }

  const nlohmann::json& require(std::string_view field) const;

 private:
  const nlohmann::json& value_;
};

}  // namespace vodozor::json_read
