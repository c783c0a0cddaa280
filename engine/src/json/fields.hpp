// Records whose fields are listed once, by a function `jsonFields(record, visit)` that calls
// visit("name", value) for every field in sorted key order. From that one list come both the
// nlohmann form (`tree`, for to_json) and the direct text (`write`, json/writer.hpp), which are
// therefore always the same JSON. Optional fields that are absent are left out; a shared record
// pointer that is empty is written as null. Private to the engine's JSON sources.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "vodozor/ceiling.hpp"
#include "vodozor/json/writer.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor {

template <class Visit>
void jsonFields(const TissueState& state, Visit&& visit) {
  visit("he", state.he);
  visit("n2", state.n2);
}

}  // namespace vodozor

namespace vodozor::json_write {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<const T>> : std::true_type {};

inline void write(Writer& out, double value) { out.number(value); }
inline void write(Writer& out, int value) { out.number(value); }
inline void write(Writer& out, bool value) { out.boolean(value); }
inline void write(Writer& out, const std::string& value) { out.text(value); }

// A message parameter: its number or text.
inline void write(Writer& out, const ParamValue& param) {
  std::visit([&out](const auto& value) { write(out, value); }, param.value);
}

// Named parameters: an object in key order (the map's own order).
inline void write(Writer& out, const MessageParams& params) {
  out.beginObject();
  for (const auto& [name, value] : params) {
    out.key(name);
    write(out, value);
  }
  out.endObject();
}

template <class T, std::size_t N>
void write(Writer& out, const std::array<T, N>& items) {
  out.beginArray();
  for (const T& item : items) write(out, item);
  out.endArray();
}

template <class T>
void write(Writer& out, const std::vector<T>& items) {
  out.beginArray();
  for (const T& item : items) write(out, item);
  out.endArray();
}

template <class T>
void write(Writer& out, const std::shared_ptr<const T>& record) {
  if (record) {
    write(out, *record);
  } else {
    out.null();
  }
}

template <class T>
requires requires(const T& record) {
  jsonFields(record, [](const char*, const auto&) {});
}
void write(Writer& out, const T& record) {
  out.beginObject();
  jsonFields(record, [&out](const char* name, const auto& value) {
    using Value = std::decay_t<decltype(value)>;
    if constexpr (IsOptional<Value>::value) {
      if (!value) return;
      out.key(name);
      write(out, *value);
    } else {
      out.key(name);
      write(out, value);
    }
  });
  out.endObject();
}

// The nlohmann form of a record listed by jsonFields (nested records through their to_json).
template <class T>
nlohmann::json tree(const T& record) {
  nlohmann::json j = nlohmann::json::object();
  jsonFields(record, [&j](const char* name, const auto& value) {
    using Value = std::decay_t<decltype(value)>;
    if constexpr (IsOptional<Value>::value) {
      if (value) j[name] = *value;
    } else if constexpr (IsShared<Value>::value) {
      j[name] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    } else {
      j[name] = value;
    }
  });
  return j;
}

}  // namespace vodozor::json_write
