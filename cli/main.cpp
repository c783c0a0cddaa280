// vodozor-cli: the engine on the command line. Dispatches to one subcommand per word.
#include <cstdio>
#include <iostream>
#include <string_view>

#include "commands.hpp"

namespace {

struct Subcommand {
  std::string_view name;
  std::string_view usage;
  // Receives only what follows the subcommand word, so argc can be 0.
  int (*run)(int argc, char** argv);
};

// One line per subcommand.
constexpr Subcommand kSubcommands[] = {
    {"call",
     "call <function>   run one engine function: JSON arguments on stdin, JSON result on stdout",
     vodozor::cli::runCallCommand},
    {"plan", "plan              plan a dive", vodozor::cli::runPlanCommand},
    {"replay", "replay FILE       replay a logged dive (UDDF or Subsurface log) through the model",
     vodozor::cli::runReplayCommand},
};

// The caller picks the stream: standard output when help was asked for, standard error when no
// subcommand was given.
void printHelp(std::ostream& out) {
  out << "Usage: vodozor-cli <subcommand> [arguments]\n\nSubcommands:\n";
  for (const Subcommand& subcommand : kSubcommands) out << "  " << subcommand.usage << '\n';
  out << "  --help            show this help\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before argv[1] is read, which holds a word only from argc 2 upwards.
  if (argc < 2) {
    printHelp(std::cerr);
    return vodozor::cli::kExitUsage;
  }
  const std::string_view word = argv[1];
  if (word == "--help" || word == "-h" || word == "help") {
    printHelp(std::cout);
    return vodozor::cli::kExitOk;
  }
  for (const Subcommand& subcommand : kSubcommands) {
    // Drops the program name and the subcommand: for "vodozor-cli plan --table dive.json" argc is
    // 4, so the handler gets 2 arguments and its argv[0] is "--table".
    if (subcommand.name == word) return subcommand.run(argc - 2, argv + 2);
  }
  std::cerr << "vodozor-cli: unknown subcommand '" << word << "' (see vodozor-cli --help)\n";
  return vodozor::cli::kExitUsage;
}
