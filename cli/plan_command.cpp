// `vodozor-cli plan`: placeholder until dive planning is available on the command line.
#include <iostream>

#include "commands.hpp"

namespace vodozor::cli {

int runPlanCommand(int, char**) {
  std::cerr << "plan: not available yet\n";
  return kExitUsage;
}

}  // namespace vodozor::cli
