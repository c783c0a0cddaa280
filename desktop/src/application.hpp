// The program's course from its settings to the end of the event loop, shared by `vodozor` and
// the window test driver (which hands in a platform of its own around the real one).
#pragma once

#include <optional>
#include <string>

#include "platform.hpp"
#include "settings.hpp"

namespace vodozor::desktop {

// Exit status when the configuration cannot be built or the window cannot be run.
inline constexpr int kStartFailure = 101;

// Prints the usage or the version when asked, else builds the configuration (on a thread with a
// large stack), connects to the display and runs the window. Returns the process's exit status.
int runApplication(const SettingsResult& parsed, Platform& platform);

// The process's environment as parseSettings reads it.
std::optional<std::string> environmentVariable(const char* name);

}  // namespace vodozor::desktop
