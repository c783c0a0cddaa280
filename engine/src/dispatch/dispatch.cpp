#include "vodozor/dispatch.hpp"

#include <cmath>
#include <exception>
#include <utility>

#include "function_table.hpp"
#include "vodozor/json/core.hpp"

namespace vodozor {

namespace dispatch {

double Arguments::positiveNumber(std::string_view name) const {
  const double value = number(name);
  if (!(value > 0)) throw json_read::JsonReadError(std::string(name), "must be greater than 0");
  return value;
}

double Arguments::positiveNumber(std::string_view name, double fallback) const {
  return reader_.has(name) ? positiveNumber(name) : fallback;
}

Environment Arguments::environment() const {
  return reader_.optionalRecord<Environment>("environment").value_or(Environment{});
}

void FunctionTable::add(std::string name, std::vector<std::string> parameters, Handler handler) {
  entries_.insert_or_assign(std::move(name),
                            FunctionEntry{std::move(parameters), std::move(handler), {}});
}

void FunctionTable::add(std::string name, std::vector<std::string> parameters,
                        WritingHandler writing) {
  entries_.insert_or_assign(std::move(name),
                            FunctionEntry{std::move(parameters), {}, std::move(writing)});
}

const FunctionEntry* FunctionTable::find(std::string_view name) const {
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
  nlohmann::json arguments = nlohmann::json::object();
  if (!isBlank(argumentsJson)) {
    arguments = nlohmann::json::parse(argumentsJson.begin(), argumentsJson.end(), nullptr, false);
    if (arguments.is_discarded())
      return failure("malformed_json", "the arguments are not valid JSON");
  }
  if (!arguments.is_object()) {
    return failure("invalid_argument", "the arguments must be a JSON object");
  }
  for (const auto& item : arguments.items()) {
    bool known = false;
    for (const std::string& parameter : entry.parameters) known = known || parameter == item.key();
    if (!known) {
      return failure("invalid_argument",
                     "unknown argument '" + item.key() + "' for " + std::string(name));
    }
  }
  try {
    if (entry.writing) {
      json_write::Writer out;
      entry.writing(dispatch::Arguments(arguments), out);
      if (!out.finite()) {
        return failure("out_of_range", "the result of " + std::string(name) +
                                           " is not a finite number for these arguments");
      }
      return {true, out.take()};
    }
    const nlohmann::json result = entry.handler(dispatch::Arguments(arguments));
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
      std::string shown(name.substr(0, kMaxNameInMessage));
      return failure("unknown_function", "no engine function named '" + shown + "'");
    }
    return invoke(*entry, name, argumentsJson);
  } catch (const std::exception& error) {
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
