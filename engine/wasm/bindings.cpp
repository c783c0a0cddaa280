// The engine's JavaScript face: call(name, argumentsJson) returns the same JSON text as
// callFunction (the error object when the call failed), functionNames() a JSON array of names.
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>
#include <string>

#include "vodozor/dispatch.hpp"

namespace {

std::string call(const std::string& name, const std::string& argumentsJson) {
  return vodozor::callFunction(name, argumentsJson).json;
}

std::string functionNamesJson() { return nlohmann::json(vodozor::functionNames()).dump(); }

}  // namespace

EMSCRIPTEN_BINDINGS(vodozor_engine) {
  emscripten::function("call", &call);
  emscripten::function("functionNames", &functionNamesJson);
}
