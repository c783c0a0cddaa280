/*
 * Checks how parseSettings combines command-line flags, environment variables and defaults. The
 * parse helper feeds it a map instead of the process environment, so results do not depend on the
 * machine. An empty error string means success, which is why tests compare error with "".
 */
#include "settings.hpp"

#include <gtest/gtest.h>

#include <map>

namespace vodozor::desktop {
namespace {

// The lookup returns nullopt for a name missing from env, which is how a variable counts as unset.
SettingsResult parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
  return parseSettings(args, [&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

TEST(Settings, DefaultsStartTheEmbeddedService) {
  auto r = parse({});
  ASSERT_EQ(r.error, "");
  EXPECT_FALSE(r.settings.serviceUrl.has_value());
  EXPECT_EQ(r.settings.publicSiteBaseUrl, "https://vodozor.app");
}

TEST(Settings, FlagsWinOverTheEnvironment) {
  const std::map<std::string, std::string> env{{"VODOZOR_SERVICE_URL", "http://env:1/api"},
                                               {"VODOZOR_PUBLIC_SITE_URL", "https://env.example"}};
  auto fromEnv = parse({}, env);
  EXPECT_EQ(fromEnv.settings.serviceUrl, "http://env:1/api");
  EXPECT_EQ(fromEnv.settings.publicSiteBaseUrl, "https://env.example");
  // env still holds both variables here, so the flag values prove the precedence.
  auto fromFlags = parse(
      {"--service-url", "https://svc.example/api/", "--public-site-url", "https://site.example"},
      env);
  ASSERT_EQ(fromFlags.error, "");
  EXPECT_EQ(fromFlags.settings.serviceUrl, "https://svc.example/api");  // trailing "/" dropped
  EXPECT_EQ(fromFlags.settings.publicSiteBaseUrl, "https://site.example");
}

TEST(Settings, UnusableInputIsAnError) {
  const std::vector<std::vector<std::string>> cases = {
      {"--service-url"},
      {"--service-url", "ftp://x"},
      {"--service-url", "http://"},
      {"--service-url", "http://host/a b"},
      {"--public-site-url", "javascript:alert(1)"},
      {"--bogus"},
      // The window test driver's switches mean nothing to the product.
      {"--exit-after-boot"},
      {"--check-min-size"},
      {"--fake-opener", "opened.txt"},
      {"--eval-after-boot", "checks.js"},
  };
  for (const auto& args : cases) EXPECT_NE(parse(args).error, "") << args.front();
  // A value from the environment is checked like one from a flag.
  EXPECT_NE(parse({}, {{"VODOZOR_SERVICE_URL", "not a url"}}).error, "");
}

}  // namespace
}  // namespace vodozor::desktop
