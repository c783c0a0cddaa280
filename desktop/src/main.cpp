// vodozor: the desktop window of the application.
#include <optional>
#include <string>
#include <vector>

#include "application.hpp"

// Combines the arguments after the program name with the environment into settings, and returns
// runApplication's result as the exit code.
int main(int argc, char** argv) {
  using namespace vodozor::desktop;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const SettingsResult parsed = parseSettings(args, environmentVariable);
  std::unique_ptr<Platform> platform = makePlatform();
  return runApplication(parsed, *platform);
}
