/*
 * Turns the command line and environment into checked settings. The environment supplies starting
 * values, flags overwrite them, and only the surviving URLs are then normalised, so a bad
 * environment value does no harm when a flag replaces it. The first problem ends parsing with an
 * error text, and callers must look at that before using the settings.
 */
#include "settings.hpp"

#include "identity.hpp"

namespace vodozor::desktop {

namespace {

// An http(s) URL with a host, without trailing slashes; nothing when it is not one.
std::optional<std::string> normaliseBaseUrl(std::string url) {
  const bool http = url.starts_with("http://") || url.starts_with("https://");
  const auto hostStart = url.find("://") + 3;
  if (!http || url.size() <= hostStart || url[hostStart] == '/') return std::nullopt;
  for (char c : url) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and be
    // refused as control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '\\') return std::nullopt;
  }
  while (url.size() > hostStart && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

std::string usageText() {
  return std::string("Usage: vodozor [options]\n") +
         "  --service-url URL      use this account service (API base URL) instead of starting\n"
         "                         the embedded one (env VODOZOR_SERVICE_URL)\n"
         "  --public-site-url URL  base URL of the public web site (env VODOZOR_PUBLIC_SITE_URL,\n"
         "                         default " +
         kDefaultPublicSiteBaseUrl +
         ")\n"
         "  --version              print the version and exit\n"
         "  --help                 print this text and exit\n";
}

SettingsResult parseSettings(const std::vector<std::string>& args, const EnvLookup& env) {
  SettingsResult result;
  Settings& s = result.settings;
  std::optional<std::string> serviceUrl = env("VODOZOR_SERVICE_URL");
  std::optional<std::string> siteUrl = env("VODOZOR_PUBLIC_SITE_URL");
  // An empty variable counts as unset. An empty flag value is not dropped like this and fails the
  // URL check instead.
  if (serviceUrl && serviceUrl->empty()) serviceUrl.reset();
  if (siteUrl && siteUrl->empty()) siteUrl.reset();

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument, whatever it looks like, and moves the loop's own index past it: a
    // flag at 0 takes the value at 1, and the loop goes on at 2. When nothing follows, it sets the
    // error and the caller returns at once.
    auto value = [&](const char* flag) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        result.error = std::string(flag) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--service-url") {
      if (!(serviceUrl = value("--service-url"))) return result;
    } else if (arg == "--public-site-url") {
      if (!(siteUrl = value("--public-site-url"))) return result;
    } else if (arg == "--version") {
      s.showVersion = true;
    } else if (arg == "--help" || arg == "-h") {
      s.showHelp = true;
    } else {
      result.error = "unknown option: " + arg;
      return result;
    }
  }

  if (serviceUrl) {
    s.serviceUrl = normaliseBaseUrl(*serviceUrl);
    if (!s.serviceUrl) {
      result.error = "the account service URL must be an http(s) URL: " + *serviceUrl;
      return result;
    }
  }
  auto site = normaliseBaseUrl(siteUrl.value_or(kDefaultPublicSiteBaseUrl));
  if (!site) {
    result.error = "the public site URL must be an http(s) URL: " + *siteUrl;
    return result;
  }
  s.publicSiteBaseUrl = *site;
  return result;
}

}  // namespace vodozor::desktop
