/*
 * Runs an engine function chosen by name on arguments given as JSON text and packs the result or
 * an error code into a CallResult. callFunction looks the name up in the function table and passes
 * the entry to invoke, which checks the text, wraps it in Arguments, refuses undeclared names and
 * runs the handler. Arguments holds views into the caller's text, so that text must stay alive
 * until the call returns. Handlers report bad input by throwing: invoke maps the two expected
 * exception types to their codes, and callFunction reports other exceptions as internal_error.
 */
#include "vodozor/dispatch.hpp"

#include <cmath>
#include <exception>
#include <utility>

#include "../json/cursor.hpp"
#include "function_table.hpp"
#include "vodozor/json/core.hpp"

namespace vodozor {

namespace dispatch {

Arguments::Arguments(std::string_view text) : text_(text) {
  json_read::Cursor in(text);
  if (in.peek() != '{') return;
  in.beginObject();
  std::string_view key;
  while (in.nextKey(key)) {
    std::string name(key);
    const std::string_view value = in.valueText();
    bool repeated = false;
    // The last of repeated names wins but keeps the first one's place: {"a":1,"b":2,"a":3} is held
    // as a = 3, b = 2. If both were stored, find would return the older value.
    for (Member& member : members_) {
      if (member.name == name) {
        member.text = value;
        repeated = true;
      }
    }
    if (!repeated) members_.push_back({std::move(name), value});
  }
}

const Arguments::Member* Arguments::find(std::string_view name) const {
  for (const Member& member : members_) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

bool Arguments::has(std::string_view name) const {
  const Member* member = find(name);
  return member != nullptr && member->text != "null";
}

double Arguments::number(std::string_view name) const {
  // The starting 0 is not a default: read throws when the argument is missing or null. boolean and
  // text work the same way.
  double value = 0;
  read(name, value);
  return value;
}

bool Arguments::boolean(std::string_view name) const {
  bool value = false;
  read(name, value);
  return value;
}

std::string Arguments::text(std::string_view name) const {
  std::string value;
  read(name, value);
  return value;
}

double Arguments::positiveNumber(std::string_view name) const {
  const double value = number(name);
  // The negated test also refuses NaN, for which value > 0 is false, along with 0 and negative
  // numbers.
  if (!(value > 0)) throw json_read::JsonReadError(std::string(name), "must be greater than 0");
  return value;
}

double Arguments::positiveNumber(std::string_view name, double fallback) const {
  return has(name) ? positiveNumber(name) : fallback;
}

Environment Arguments::environment() const {
  return optionalRecord<Environment>("environment").value_or(Environment{});
}

std::vector<std::string> Arguments::names() const {
  std::vector<std::string> names;
  names.reserve(members_.size());
  for (const Member& member : members_) names.push_back(member.name);
  return names;
}

const nlohmann::json& Arguments::raw() const {
  if (!tree_) {
    // Blank text would not parse, so having no members gives an empty object instead. The parse
    // has exceptions turned off and relies on invoke having accepted the text beforehand.
    tree_ = members_.empty() ? nlohmann::json::object()
                             : nlohmann::json::parse(text_.begin(), text_.end(), nullptr, false);
  }
  return *tree_;
}

void FunctionTable::add(std::string name, std::vector<Parameter> parameters, ValueType result,
                        Handler handler) {
  // Adding a name again replaces its earlier declaration. This overload leaves `writing` empty and
  // the other leaves `handler` empty; invoke chooses the path by testing `writing`.
  entries_.insert_or_assign(std::move(name),
                            FunctionEntry{std::move(parameters), result, std::move(handler), {}});
}

void FunctionTable::add(std::string name, std::vector<Parameter> parameters, ValueType result,
                        WritingHandler writing) {
  entries_.insert_or_assign(std::move(name),
                            FunctionEntry{std::move(parameters), result, {}, std::move(writing)});
}

const FunctionEntry* FunctionTable::find(std::string_view name) const {
  // std::less<> lets the map compare a string_view with its keys without building a string. The
  // returned pointer survives later additions, since map nodes do not move.
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

std::vector<std::string> FunctionTable::names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

}  // namespace dispatch

namespace {

constexpr std::size_t kMaxNameInMessage = 64;

// Invalid UTF-8 (possible in a function name) is replaced rather than thrown on.
std::string dumpJson(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

CallResult failure(std::string_view code, const std::string& message) {
  nlohmann::json error = {{"error", {{"code", code}, {"message", message}}}};
  return {false, dumpJson(error)};
}

bool isBlank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// JSON has no NaN or infinity: a result holding one must not pass as a number or null.
bool allNumbersFinite(const nlohmann::json& value) {
  // Integers cannot be NaN or infinite, so only floats are tested. Arrays and objects are searched
  // recursively, and an empty one passes. This has to run before dumpJson, because dump writes a
  // non-finite number as null.
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& item : value) {
      if (!allNumbersFinite(item)) return false;
    }
  }
  return true;
}

CallResult invoke(const dispatch::FunctionEntry& entry, std::string_view name,
                  std::string_view argumentsJson) {
  // The whole text is checked first, so that malformed arguments are refused as such before any
  // of them is read. A byte order mark is accepted (and skipped) at the start.
  if (argumentsJson.starts_with("\xEF\xBB\xBF")) argumentsJson.remove_prefix(3);
  if (!isBlank(argumentsJson)) {
    if (!nlohmann::json::accept(argumentsJson.begin(), argumentsJson.end())) {
      return failure("malformed_json", "the arguments are not valid JSON");
    }
    json_read::Cursor in(argumentsJson);
    if (in.peek() != '{') {
      return failure("invalid_argument", "the arguments must be a JSON object");
    }
  }
  // The declared parameters decide here only which names are accepted. A required argument that is
  // missing is noticed later, when the handler reads it and read throws.
  const dispatch::Arguments arguments(argumentsJson);
  // The first unknown name in key order, as a document would list them.
  const std::string* unknown = nullptr;
  const std::vector<std::string> names = arguments.names();
  for (const std::string& given : names) {
    bool known = false;
    for (const dispatch::Parameter& parameter : entry.parameters) {
      known = known || given == parameter.name;
    }
    // `unknown` points into `names`, which must stay unchanged while the pointer is in use. With
    // "zeta" and "beta" both undeclared, "beta" is reported whatever their order in the text.
    if (!known && (unknown == nullptr || given < *unknown)) unknown = &given;
  }
  if (unknown != nullptr) {
    return failure("invalid_argument",
                   "unknown argument '" + *unknown + "' for " + std::string(name));
  }
  try {
    if (entry.writing) {
      json_write::Writer out;
      entry.writing(arguments, out);
      if (!out.finite()) {
        return failure("out_of_range", "the result of " + std::string(name) +
                                           " is not a finite number for these arguments");
      }
      return {true, out.take()};
    }
    const nlohmann::json result = entry.handler(arguments);
    if (!allNumbersFinite(result)) {
      return failure("out_of_range", "the result of " + std::string(name) +
                                         " is not a finite number for these arguments");
    }
    return {true, dumpJson(result)};
  } catch (const json_read::JsonReadError& error) {
    return failure("invalid_argument", error.what());
  } catch (const dispatch::RangeError& error) {
    return failure("out_of_range", error.what());
  }
}

}  // namespace

CallResult callFunction(std::string_view name, std::string_view argumentsJson) noexcept {
  try {
    const dispatch::FunctionEntry* entry = dispatch::functionTable().find(name);
    if (entry == nullptr) {
      // A name of 200 bytes is cut to its first 64. The cut can split a UTF-8 character, which
      // dumpJson then replaces.
      std::string shown(name.substr(0, kMaxNameInMessage));
      return failure("unknown_function", "no engine function named '" + shown + "'");
    }
    return invoke(*entry, name, argumentsJson);
  } catch (const std::exception& error) {
    // Building the failure allocates and can itself throw, hence the inner try. In that case, or
    // when something other than a std::exception was thrown, the fixed text at the end is
    // returned.
    try {
      return failure("internal_error", error.what());
    } catch (...) {
    }
  } catch (...) {
  }
  return {false, R"({"error":{"code":"internal_error","message":"unexpected failure"}})"};
}

std::vector<std::string> functionNames() {
  try {
    return dispatch::functionTable().names();
  } catch (...) {
    return {};
  }
}

}  // namespace vodozor
