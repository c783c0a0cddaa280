// What a value looks like in JSON, for the tool that writes the interface's TypeScript types
// (engine/tools/make_ts_bindings.cpp): `describe<T>` tells a TypeSink the JSON type of T, walking
// a listed record's fields (json/field_lists.hpp) with their rules. The function table keeps one
// per parameter and result, so a call's types are declared where the function is registered.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fields.hpp"

namespace vodozor::json_describe {

class TypeSink;
using Describe = void (*)(TypeSink&);

// One field of a listed record: its JSON name, rule, whether the member is optional (left out
// when absent) and its type.
struct Field {
  const char* name;
  FieldRule rule;
  bool optional;
  Describe type;
};
using Fields = std::vector<Field>;

class TypeSink {
 public:
  virtual ~TypeSink() = default;
  virtual void number() = 0;
  virtual void integer() = 0;
  virtual void string() = 0;
  virtual void flag() = 0;
  virtual void params() = 0;  // a message's named figures (name to number or text)
  virtual void list(Describe item) = 0;
  virtual void nullable(Describe value) = 0;  // the value, or null
  // A listed record, by its C++ name; `fields` lists its fields in order.
  virtual void record(std::string_view name, Fields (*fields)()) = 0;
  // A value the interface describes by hand, by the name it has there.
  virtual void named(std::string_view name) = 0;
};

// The name of a type without its namespaces ("GasMix"), from the compiler's own function name.
template <class T>
constexpr std::string_view typeName() {
  std::string_view text = __PRETTY_FUNCTION__;
  const std::size_t start = text.find("T = ") + 4;
  text = text.substr(start, text.find_first_of(";]", start) - start);
  const std::size_t scope = text.rfind("::");
  return scope == std::string_view::npos ? text : text.substr(scope + 2);
}

template <class T>
void describe(TypeSink& sink);

template <class T>
Fields fieldsOf() {
  Fields fields;
  const T record{};
  jsonFields(record, [&fields](const char* name, const auto& member, FieldRule rule = {}) {
    using Member = std::decay_t<decltype(member)>;
    if constexpr (json_write::IsOptional<Member>::value) {
      fields.push_back({name, rule, true, &describe<typename Member::value_type>});
    } else {
      fields.push_back({name, rule, false, &describe<Member>});
    }
  });
  return fields;
}

template <class T>
void describe(TypeSink& sink) {
  if constexpr (std::is_same_v<T, double>) {
    sink.number();
  } else if constexpr (std::is_same_v<T, int>) {
    sink.integer();
  } else if constexpr (std::is_same_v<T, bool>) {
    sink.flag();
  } else if constexpr (std::is_same_v<T, std::string>) {
    sink.string();
  } else if constexpr (std::is_same_v<T, MessageParams>) {
    sink.params();
  } else if constexpr (json_write::IsOptional<T>::value) {
    sink.nullable(&describe<typename T::value_type>);
  } else if constexpr (json_write::IsShared<T>::value) {
    sink.nullable(&describe<std::remove_const_t<typename T::element_type>>);
  } else if constexpr (json_read::IsVector<T>::value || json_read::IsArray<T>::value) {
    sink.list(&describe<typename T::value_type>);
  } else if constexpr (json_write::Listed<T>) {
    sink.record(typeName<T>(), &fieldsOf<T>);
  } else {
    // A record written without a field list: the interface describes it by hand, by this name.
    sink.named(typeName<T>());
  }
}

}  // namespace vodozor::json_describe
