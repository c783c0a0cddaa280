// Records whose fields are listed once (json/field_lists.hpp), by a function
// `jsonFields(record, visit)` that calls visit("name", member[, FieldRule]) for every field in
// sorted key order. From that one list come:
// - the direct text (`write`, json/writer.hpp) and the nlohmann form (`tree`, for to_json), which
//   are therefore always the same JSON: absent optional fields are left out (an absent optional
//   item of a list is null), an empty shared record pointer is written as null, and a field's
//   FieldRule may write an empty value as null or leave it out. Two hooks a record may declare
//   beside its list shape what is written:
//     bool writesField(const Record&, std::string_view name)  for fields marked `conditional`
//     bool writesAsNull(const Record&)                          the whole record written as null
// - the reader (`readRecord`), straight from JSON text into the record without a document: a
//   missing or null field keeps the member's default, a field marked required must be there, and
//   a record with an `afterRead` hook completes itself from the fields it was given.
// Private to the engine's JSON and dispatch sources.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "cursor.hpp"
#include "vodozor/json/read.hpp"
#include "vodozor/json/writer.hpp"
#include "vodozor/plan_records.hpp"

namespace vodozor {

// How the writer shows a field whose value is empty (an absent optional, an empty text or list).
enum class WhenEmpty : unsigned char {
  natural,  // an absent optional is left out; an empty text or list is written as it is
  leftOut,  // left out
  null,     // written as null
};

// How a listed field is read, written and what it measures. Fields are optional on reading unless
// marked.
struct FieldRule {
  bool required = false;
  bool read = true;       // false: written only, ignored on reading (a derived figure)
  const char* unit = "";  // "m", "min", "bar", "L", "L/min", "%", ... ("" for none)
  // A setting's range as the settings screens offer it, in `unit` (step 0: no range given). The
  // planner's own checks of a setting are separate (plan_validation.cpp) and accept more.
  double min = 0;
  double max = 0;
  double step = 0;
  // The texts a text field takes, separated by "|" ("" for any text).
  const char* oneOf = "";
  WhenEmpty empty = WhenEmpty::natural;
  // Written only when the record's `writesField(record, name)` says so; otherwise the field is
  // treated as empty (left out, or null with WhenEmpty::null).
  bool conditional = false;
};

inline constexpr FieldRule kRequired{.required = true};
inline constexpr FieldRule kDerived{.read = false};
inline constexpr FieldRule kNullWhenEmpty{.empty = WhenEmpty::null};
inline constexpr FieldRule kLeftOutWhenEmpty{.empty = WhenEmpty::leftOut};

// What a reader of the written JSON may meet for a field, given its rule and whether its member is
// a std::optional: the field left out, or null in its place. (A record with a writesAsNull hook
// may also be null as a whole: json_write::NullWhole.)
constexpr bool mayBeLeftOut(const FieldRule& rule, bool optionalMember) {
  return rule.empty == WhenEmpty::leftOut ||
         (rule.empty == WhenEmpty::natural && (optionalMember || rule.conditional));
}
constexpr bool mayBeNull(const FieldRule& rule) { return rule.empty == WhenEmpty::null; }
constexpr FieldRule unit(const char* name) { return FieldRule{.unit = name}; }
constexpr FieldRule requiredIn(const char* name) {
  return FieldRule{.required = true, .unit = name};
}
// A text field that takes one of `values` ("a|b|c").
constexpr FieldRule oneOf(const char* values, bool required = false) {
  return FieldRule{.required = required, .oneOf = values};
}

// A planner setting offered from `min` to `max` in steps of `step`.
constexpr FieldRule offered(const char* name, double min, double max, double step) {
  return FieldRule{.unit = name, .min = min, .max = max, .step = step};
}

// `R` is the record type T, const or not (the same list serves writing and reading).
template <class R, class T>
concept Of = std::same_as<std::remove_const_t<R>, T>;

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

template <class T>
concept Listed = requires(const T& record) {
  jsonFields(record, [](const char*, const auto&, FieldRule = {}) {});
};

template <class T>
concept NullWhole = requires(const T& record) {
  { writesAsNull(record) } -> std::same_as<bool>;
};

template <class T>
concept ConditionalFields = requires(const T& record, std::string_view name) {
  { writesField(record, name) } -> std::same_as<bool>;
};

template <class T>
bool isEmpty(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return !value.has_value();
  } else if constexpr (requires { value.empty(); }) {
    return value.empty();
  } else {
    return false;
  }
}

// Writes one field of `record`: key(name), then put(value) (an optional's content), unless the
// value counts as empty; an empty value is then written as null() or left out, as its rule says.
// A field not shown by the record's writesField hook counts as empty.
template <class T, class Value, class Key, class Null, class Put>
void writeField(const T& record, const char* name, const Value& value, const FieldRule& rule,
                Key&& key, Null&& null, Put&& put) {
  bool shown = true;
  if constexpr (ConditionalFields<T>) {
    if (rule.conditional) shown = writesField(record, name);
  }
  if (!shown || IsOptional<Value>::value || rule.empty != WhenEmpty::natural) {
    if (!shown || isEmpty(value)) {
      if (rule.empty == WhenEmpty::null) {
        key(name);
        null();
      }
      return;
    }
  }
  key(name);
  if constexpr (IsOptional<Value>::value) {
    put(*value);
  } else {
    put(value);
  }
}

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

// An optional item of a list: null when absent.
template <class T>
void write(Writer& out, const std::optional<T>& item) {
  if (item) {
    write(out, *item);
  } else {
    out.null();
  }
}

template <class T>
void write(Writer& out, const std::shared_ptr<const T>& record) {
  if (record) {
    write(out, *record);
  } else {
    out.null();
  }
}

template <Listed T>
void write(Writer& out, const T& record) {
  if constexpr (NullWhole<T>) {
    if (writesAsNull(record)) {
      out.null();
      return;
    }
  }
  out.beginObject();
  jsonFields(record, [&](const char* name, const auto& value, FieldRule rule = {}) {
    writeField(
        record, name, value, rule, [&out](const char* key) { out.plainKey(key); },
        [&out] { out.null(); }, [&out](const auto& shown) { write(out, shown); });
  });
  out.endObject();
}

template <Listed T>
nlohmann::json tree(const T& record);

// The nlohmann form of a value: listed records through their list, lists item by item, an absent
// optional or empty shared pointer as null, anything else through its to_json.
template <class T>
nlohmann::json treeValue(const T& value) {
  if constexpr (Listed<T>) {
    return tree(value);
  } else if constexpr (IsOptional<T>::value || IsShared<T>::value) {
    return value ? treeValue(*value) : nlohmann::json(nullptr);
  } else if constexpr (std::is_same_v<T, ParamValue>) {
    return std::visit([](const auto& item) { return nlohmann::json(item); }, value.value);
  } else if constexpr (std::is_same_v<T, MessageParams>) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [name, param] : value) params[name] = treeValue(param);
    return params;
  } else if constexpr (requires {
                         typename T::value_type;
                         value.begin();
                       } &&
                       !std::is_same_v<T, std::string> && !std::is_same_v<T, MessageParams>) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : value) items.push_back(treeValue(item));
    return items;
  } else {
    return nlohmann::json(value);
  }
}

// The nlohmann form of a listed record.
template <Listed T>
nlohmann::json tree(const T& record) {
  if constexpr (NullWhole<T>) {
    if (writesAsNull(record)) return nullptr;
  }
  nlohmann::json j = nlohmann::json::object();
  jsonFields(record, [&](const char* name, const auto& value, FieldRule rule = {}) {
    const char* field = name;
    writeField(
        record, name, value, rule, [&field](const char* key) { field = key; },
        [&j, &field] { j[field] = nullptr; },
        [&j, &field](const auto& shown) { j[field] = treeValue(shown); });
  });
  return j;
}

}  // namespace vodozor::json_write

namespace vodozor::json_read {

// Reading state: the text, and the path of the value being read for error texts
// ("tanks[1].gas.o2"), kept as a stack so that nothing is formatted unless a read fails.
class Reader {
 public:
  explicit Reader(std::string_view text) : in(text) {}

  void push(std::string_view name) { path_.push_back({name, 0, false}); }
  void pushIndex(std::size_t index) { path_.push_back({{}, index, true}); }
  void pop() { path_.pop_back(); }

  // Throws JsonReadError for the value being read.
  [[noreturn]] void fail(std::string problem) const;
  // Throws JsonReadError for the field `name` of the record being read.
  [[noreturn]] void failField(std::string_view name, std::string problem) {
    push(name);
    fail(std::move(problem));
  }

  Cursor in;
  int depth = 0;

 private:
  struct Step {
    std::string_view name;
    std::size_t index;
    bool isIndex;
  };
  std::vector<Step> path_;
};

// Records nest (a bailout result holds a plan result); deeper text than this is refused.
inline constexpr int kMaxNesting = 64;

// The fields a record was given (present and not null), by their listed names.
class Present {
 public:
  void add(const char* name) {
    if (count_ < names_.size()) names_[count_++] = name;
  }
  bool has(std::string_view name) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (name == names_[i]) return true;
    }
    return false;
  }

 private:
  std::array<const char*, 64> names_{};
  std::size_t count_ = 0;
};

template <class T>
concept ListedForReading = requires(T& record) {
  jsonFields(record, [](const char*, auto&, FieldRule = {}) {});
};

double readNumber(Reader& reader);
int readInteger(Reader& reader);
void readParams(Reader& reader, MessageParams& params);

template <class T>
void readValue(Reader& reader, T& value);

template <ListedForReading T>
void readRecord(Reader& reader, T& record) {
  if (reader.in.peek() != '{') reader.fail("must be a JSON object");
  if (++reader.depth > kMaxNesting) reader.fail("is nested too deeply");
  reader.in.beginObject();
  Present present;
  std::string_view key;
  while (reader.in.nextKey(key)) {
    bool found = false;
    jsonFields(record, [&](const char* name, auto& member, FieldRule rule = {}) {
      if (found || !rule.read || key.size() != std::strlen(name) || key != name) return;
      found = true;
      if (reader.in.peek() == 'n') {
        reader.in.readNull();
        return;
      }
      reader.push(name);
      readValue(reader, member);
      reader.pop();
      present.add(name);
    });
    if (!found) reader.in.skipValue();
  }
  jsonFields(record, [&](const char* name, auto&, FieldRule rule = {}) {
    if (rule.required && !present.has(name)) reader.failField(name, "is required");
  });
  if constexpr (requires { afterRead(reader, record, present); }) {
    afterRead(reader, record, present);
  }
  --reader.depth;
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
void readValue(Reader& reader, T& value) {
  if constexpr (std::is_same_v<T, double>) {
    value = readNumber(reader);
  } else if constexpr (std::is_same_v<T, int>) {
    value = readInteger(reader);
  } else if constexpr (std::is_same_v<T, bool>) {
    const char c = reader.in.peek();
    if (c != 't' && c != 'f') reader.fail("must be true or false");
    value = reader.in.readBoolean();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (reader.in.peek() != '"') reader.fail("must be a string");
    reader.in.readString(value);
  } else if constexpr (std::is_same_v<T, MessageParams>) {
    readParams(reader, value);
  } else if constexpr (json_write::IsOptional<T>::value) {
    typename T::value_type item{};
    readValue(reader, item);
    value = std::move(item);
  } else if constexpr (json_write::IsShared<T>::value) {
    std::remove_const_t<typename T::element_type> item{};
    readValue(reader, item);
    value = std::make_shared<const typename T::element_type>(std::move(item));
  } else if constexpr (IsVector<T>::value) {
    if (reader.in.peek() != '[') reader.fail("must be an array");
    value.clear();
    reader.in.beginArray();
    for (std::size_t i = 0; reader.in.nextItem(); ++i) {
      reader.pushIndex(i);
      value.emplace_back();
      readValue(reader, value.back());
      reader.pop();
    }
  } else if constexpr (IsArray<T>::value) {
    // The length is checked before any item, so a list of the wrong length always says so.
    const std::string problem = "must be an array of " + std::to_string(value.size()) + " numbers";
    if (reader.in.peek() != '[') reader.fail(problem);
    const std::size_t start = reader.in.position();
    std::size_t count = 0;
    reader.in.beginArray();
    while (reader.in.nextItem()) {
      reader.in.skipValue();
      ++count;
    }
    if (count != value.size()) reader.fail(problem);
    reader.in.seek(start);
    reader.in.beginArray();
    for (std::size_t i = 0; reader.in.nextItem(); ++i) {
      reader.pushIndex(i);
      readValue(reader, value[i]);
      reader.pop();
    }
  } else {
    readRecord(reader, value);
  }
}

// Reads a listed record from the JSON text of one value (already checked to be well formed).
template <ListedForReading T>
void readText(std::string_view text, T& record) {
  Reader reader(text);
  readRecord(reader, record);
}

// Reads a listed record from a nlohmann document (its text is read again: documents are the
// slow path, kept for callers that already hold one).
template <ListedForReading T>
void readTree(const nlohmann::json& j, T& record) {
  readText(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), record);
}

}  // namespace vodozor::json_read
