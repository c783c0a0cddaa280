// The shell's settings from its command line and environment.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vodozor::desktop {

struct Settings {
  // Another account service to use instead of starting the embedded one.
  std::optional<std::string> serviceUrl;
  std::string publicSiteBaseUrl;
  bool showHelp = false;
  bool showVersion = false;
  // Test aids: quit once the interface reports that it booted; before quitting, try to shrink the
  // window below its minimum and print the size it keeps; record URLs instead of opening them.
  bool exitAfterBoot = false;
  bool checkMinSize = false;
  std::optional<std::filesystem::path> fakeOpenerLog;
  // A file holding the body of an async function run in the page after boot; its result is
  // printed as JSON.
  std::optional<std::filesystem::path> evalAfterBoot;
};

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

struct SettingsResult {
  Settings settings;
  std::string error;  // non-empty when the command line or environment is unusable
};

// Command-line flags win over the environment (VODOZOR_SERVICE_URL, VODOZOR_PUBLIC_SITE_URL).
SettingsResult parseSettings(const std::vector<std::string>& args, const EnvLookup& env);

std::string usageText();

}  // namespace vodozor::desktop
