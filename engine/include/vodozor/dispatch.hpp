// One entry point for every engine function by name, JSON in and JSON out: what vodozor-cli
// `call` and the WebAssembly module's `call` expose.
//
// Arguments: a JSON object whose keys are the function's parameter names, e.g.
//   noDecoLimit {"state": {...}, "depth": 30, "gas": {"o2": 21}, "gf": 70, "environment": {...}}
// Empty (or whitespace-only) text means no arguments, as {}. Unknown keys are refused.
// Optional parameters take their defaults when missing or null: maxPpo2 1.4 (createGasMix,
// maxOperatingDepth, checkGasSafety) or 1.6 (selectDecoGas), minPpo2 0.18, surface 1.0,
// factor 0.1, environment salt water at sea level.
// A tissue `state` is always required: a missing state is an error, never a silently assumed
// surface saturation (pass the result of createTissueState).
// Records are read as json/core.hpp describes (a gas may be given as just {"o2": 32}).
//
// Results: the function's value as JSON (a number, text, boolean, record or array).
//   selectDecoGas with no usable gas -> null
//   noDecoLimit -> {"unlimited": false, "minutes": 7} or {"unlimited": true, "minutes": null}
// Failures: ok is false and json is {"error": {"code": ..., "message": ...}} with code
//   "unknown_function"  no function of that name
//   "malformed_json"    the argument text is not JSON
//   "invalid_argument"  an argument is missing, unknown, of the wrong type, not finite or out of
//                       range; the message names it
//   "out_of_range"      the arguments are valid numbers but the result is not finite
//   "internal_error"    an unexpected failure inside the engine (never expected)
// callFunction never throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vodozor {

struct CallResult {
  bool ok;
  std::string json;  // ok == false: {"error":{"code","message"}}
};

CallResult callFunction(std::string_view name, std::string_view argumentsJson) noexcept;

// Every callable name, sorted.
std::vector<std::string> functionNames();

}  // namespace vodozor
