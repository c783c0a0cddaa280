// The desktop shell: builds its configuration (identity, window, asset table, bridge, the account
// service it talks to) and runs the window through a platform.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge.hpp"
#include "platform.hpp"
#include "settings.hpp"

namespace vodozor::desktop {

struct Configuration {
  Settings settings;
  PlatformFolders folders;
  WindowProperties window;
  BridgeConfig bridge;
  std::shared_ptr<void> service;  // the embedded account service while it runs, if any
};

// Fills `error` and returns nothing when the configuration cannot be built (no start page in the
// asset table, the embedded account service does not start).
std::optional<Configuration> buildConfiguration(const Settings& settings,
                                                const PlatformFolders& folders, std::string& error);

// Creates the window and runs the event loop. Returns false with `error` when the window or the
// web view cannot be created.
bool runShell(Configuration& config, Platform& platform, std::string& error);

}  // namespace vodozor::desktop
