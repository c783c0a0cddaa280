// `vodozor-cli call <function>`: the engine's named-function dispatch over stdin and stdout.
// Success: the result JSON and a newline on stdout, exit 0. Failure: the error object
// {"error":{"code","message"}} as one line on stderr, nothing on stdout, exit 2.
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "vodozor/dispatch.hpp"

namespace vodozor::cli {

int runCallCommand(int argc, char** argv) {
  if (argc == 1 && (std::string_view(argv[0]) == "--help" || std::string_view(argv[0]) == "-h")) {
    std::cout << "Usage: vodozor-cli call <function> < arguments.json\nFunctions:\n";
    for (const std::string& name : functionNames()) std::cout << "  " << name << '\n';
    return kExitOk;
  }
  if (argc != 1) {
    std::cerr << "vodozor-cli call: expected one function name (see vodozor-cli call --help)\n";
    return kExitUsage;
  }
  const std::string input{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  const CallResult result = callFunction(argv[0], input);
  if (!result.ok) {
    std::cerr << result.json << '\n';
    return kExitUsage;
  }
  std::cout << result.json << '\n';
  return kExitOk;
}

}  // namespace vodozor::cli
