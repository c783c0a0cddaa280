// The engine's JavaScript face:
// - call(name, argumentsJson) returns the same JSON text as callFunction (the error object when the
//   call failed). It is written in call.js: the texts cross between JavaScript and the module as
//   UTF-8 bytes in the module's memory (TextEncoder/TextDecoder), through the two functions below.
// - functionNames() returns a JSON array of the callable names.
// - formatDisplayFixed(value, decimals) and formatDisplayTrimmed(value, decimals) return the
// display
//   text directly, without a JSON round trip: the interface formats every figure it shows through
//   them. They are the engine's own formatting functions, the ones the call entries of the same
//   names use, so a non-finite value gives "" and decimals are held within 0..20 (the call entries
//   refuse such arguments instead).
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "vodozor/dispatch.hpp"
#include "vodozor/numeric.hpp"

namespace {

// Where call.js writes a call's name and arguments, and the text of the last call's answer (kept
// until the next call; the module's memory never shrinks, so keeping them costs nothing more).
std::string callText;
std::string answerText;

std::string functionNamesJson() { return nlohmann::json(vodozor::functionNames()).dump(); }

}  // namespace

extern "C" {

// Room for `size` bytes of name and arguments; the address stays valid until the next request.
EMSCRIPTEN_KEEPALIVE char* vodozorCallBuffer(std::size_t size) {
  if (callText.size() < size) callText.resize(size);
  return callText.data();
}

// Calls the function whose name is the buffer's first `nameSize` bytes with the `argumentsSize`
// bytes after it; returns the answer's address, its size in bytes at *answerSize.
EMSCRIPTEN_KEEPALIVE const char* vodozorCall(std::size_t nameSize, std::size_t argumentsSize,
                                             std::size_t* answerSize) {
  const std::string_view text(callText.data(), nameSize + argumentsSize);
  answerText = vodozor::callFunction(text.substr(0, nameSize), text.substr(nameSize)).json;
  *answerSize = answerText.size();
  return answerText.data();
}

}  // extern "C"

EMSCRIPTEN_BINDINGS(vodozor_engine) {
  emscripten::function("functionNames", &functionNamesJson);
  emscripten::function("formatDisplayFixed", &vodozor::formatDisplayFixed);
  emscripten::function("formatDisplayTrimmed", &vodozor::formatDisplayTrimmed);
}
