/*
 * Reads typed values out of a JSON object and reports failures as a JsonReadError that carries a
 * path and a problem. Object's typed getters go through require, which rejects missing fields, and
 * the overloads with a fallback ask has first. A fallback replaces only an absent or null field; a
 * value of the wrong type still throws.
 */
#include "vodozor/json/read.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace vodozor::json_read {

// The base class is built first, so the message copies both strings before they are moved into the
// members.
JsonReadError::JsonReadError(std::string path, std::string problem)
    : std::runtime_error(path.empty() ? problem : path + " " + problem),
      path_(std::move(path)),
      problem_(std::move(problem)) {}

// Adds a dot between names but not before an index: "tanks" and "[0]" give "tanks[0]", then "gas"
// gives "tanks[0].gas".
std::string fieldPath(std::string_view parent, std::string_view field) {
  std::string path(parent);
  if (!path.empty() && !field.empty() && field.front() != '[') path += '.';
  path += field;
  return path;
}

std::string itemPath(std::string_view list, std::size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

double finiteNumber(const nlohmann::json& value, std::string_view what) {
  if (!value.is_number()) throw JsonReadError(std::string(what), "must be a number");
  const double number = value.get<double>();
  if (!std::isfinite(number)) throw JsonReadError(std::string(what), "must be a finite number");
  return number;
}

Object::Object(const nlohmann::json& value) : value_(value) {
  // The empty path leaves only the problem as the message.
  if (!value.is_object()) throw JsonReadError("", "must be a JSON object");
}

bool Object::has(std::string_view field) const {
  const auto found = value_.find(field);
  return found != value_.end() && !found->is_null();
}

const nlohmann::json& Object::require(std::string_view field) const {
  const auto found = value_.find(field);
  if (found == value_.end() || found->is_null()) {
    throw JsonReadError(std::string(field), "is required");
  }
  return *found;
}

double Object::number(std::string_view field) const { return finiteNumber(require(field), field); }

double Object::number(std::string_view field, double fallback) const {
  return has(field) ? number(field) : fallback;
}

bool Object::boolean(std::string_view field) const {
  const nlohmann::json& value = require(field);
  if (!value.is_boolean()) throw JsonReadError(std::string(field), "must be true or false");
  return value.get<bool>();
}

bool Object::boolean(std::string_view field, bool fallback) const {
  return has(field) ? boolean(field) : fallback;
}

std::string Object::text(std::string_view field) const {
  const nlohmann::json& value = require(field);
  if (!value.is_string()) throw JsonReadError(std::string(field), "must be a string");
  return value.get<std::string>();
}

std::string Object::text(std::string_view field, const std::string& fallback) const {
  return has(field) ? text(field) : fallback;
}

int Object::integer(std::string_view field) const {
  const double value = number(field);
  // Goes through double, so 3.0 is accepted as 3 and 3.5 is refused. The range test must precede
  // the cast, because converting an out-of-range double to int is undefined.
  if (value != std::floor(value) || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    throw JsonReadError(std::string(field), "must be a whole number");
  }
  return static_cast<int>(value);
}

int Object::integer(std::string_view field, int fallback) const {
  return has(field) ? integer(field) : fallback;
}

}  // namespace vodozor::json_read
