// The engine's JavaScript face: call(name, argumentsJson) returns the same JSON text as
// callFunction (the error object when the call failed), functionNames() a JSON array of names.
// formatDisplayFixed(value, decimals) and formatDisplayTrimmed(value, decimals) return the display
// text directly, without a JSON round trip: the interface formats every figure it shows through
// them. They are the engine's own formatting functions, the ones the call entries of the same
// names use, so a non-finite value gives "" and decimals are held within 0..20 (the call entries
// refuse such arguments instead).
#include <emscripten/bind.h>

#include <nlohmann/json.hpp>
#include <string>

#include "vodozor/dispatch.hpp"
#include "vodozor/numeric.hpp"

namespace {

std::string call(const std::string& name, const std::string& argumentsJson) {
  return vodozor::callFunction(name, argumentsJson).json;
}

std::string functionNamesJson() { return nlohmann::json(vodozor::functionNames()).dump(); }

}  // namespace

EMSCRIPTEN_BINDINGS(vodozor_engine) {
  emscripten::function("call", &call);
  emscripten::function("functionNames", &functionNamesJson);
  emscripten::function("formatDisplayFixed", &vodozor::formatDisplayFixed);
  emscripten::function("formatDisplayTrimmed", &vodozor::formatDisplayTrimmed);
}
