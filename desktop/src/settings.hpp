// The shell's settings from its command line and environment.
#pragma once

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
