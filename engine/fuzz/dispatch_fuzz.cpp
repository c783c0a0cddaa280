// libFuzzer target over the engine's call dispatch. An input is
//   <function selector> '\n' <argument text>
// A selector equal to a function name calls that function; any other selector picks one of
// functionNames() by a hash of its bytes, so every mutation still reaches a real function.
// The call must return (never crash, hang or leak) and its text must always be valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "vodozor/dispatch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> names = vodozor::functionNames();
  if (names.empty()) std::abort();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view selector = input.substr(0, newline);
  const std::string_view arguments =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  std::string name;
  for (const std::string& candidate : names) {
    if (candidate == selector) name = candidate;
  }
  if (name.empty()) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : selector) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    name = names[hash % names.size()];
  }

  const vodozor::CallResult result = vodozor::callFunction(name, arguments);
  const nlohmann::json parsed = nlohmann::json::parse(result.json, nullptr, false);
  if (parsed.is_discarded()) std::abort();
  if (!result.ok && !(parsed.contains("error") && parsed["error"].contains("code"))) std::abort();
  return 0;
}
