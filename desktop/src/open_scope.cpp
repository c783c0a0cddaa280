/*
 * Sorts URLs by their text alone: the app's own origin is tested first, and the open scope is
 * consulted only for a user gesture.
 */
#include "open_scope.hpp"

#include <regex>
#include <string>

#include "identity.hpp"

namespace vodozor::desktop {

bool isInOpenScope(std::string_view url) {
  // \w+ can give back a character to the final .+, so "tel:12" matches and "tel:1" does not.
  static const std::regex kScope(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)",
                                 std::regex::ECMAScript | std::regex::optimize);
  const std::string text(url);
  return std::regex_search(text, kScope, std::regex_constants::match_continuous);
}

}  // namespace vodozor::desktop

namespace vodozor::desktop {

NavigationChoice classifyNavigation(std::string_view url, bool userGesture) {
  const std::string origin = std::string(kOrigin);
  const bool own = url == origin || url.starts_with(origin + "/") ||
                   url.starts_with("blob:" + origin + "/") || url == "about:blank" ||
                   url == "about:srcdoc";
  if (own) return NavigationChoice::Allow;
  if (userGesture && isInOpenScope(url)) return NavigationChoice::OpenOutside;
  return NavigationChoice::Refuse;
}

}  // namespace vodozor::desktop
