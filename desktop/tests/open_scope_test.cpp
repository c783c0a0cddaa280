/*
 * Tables for two URL decisions: isInOpenScope says whether a URL may go to the system opener, and
 * classifyNavigation whether the window loads a URL, refuses it or opens it outside. The second
 * also takes a flag for a user gesture, which changes the answer for the same web address.
 */
#include "open_scope.hpp"

#include <gtest/gtest.h>

namespace vodozor::desktop {
namespace {

TEST(OpenScope, AcceptsOnlyTheAllowedSchemesWithAHost) {
  const std::pair<const char*, bool> cases[] = {
      {"https://ab", true},  // two-character host: one word character, then one more
      {"https://a", false},  // one-character host alone
      {"https://vodozor.app/docs", true},
      {"http://example.com", true},
      {"mailto:diver@example.com", true},
      {"mailto:x", false},
      {"tel:+4412345", false},  // "+" is not a word character
      {"tel:0044123", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"HTTPS://example.com", false},  // the pattern is case-sensitive
      {" https://example.com", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(isInOpenScope(url), allowed) << url;
}

TEST(Navigation, StaysOnTheAppOriginAndSendsFollowedLinksOut) {
  struct Case {
    const char* url;
    bool gesture;
    NavigationChoice choice;
  };
  const Case cases[] = {
      {"app://vodozor/index.html", false, NavigationChoice::Allow},
      {"app://vodozor/dashboard", true, NavigationChoice::Allow},
      {"blob:app://vodozor/6f1c", false, NavigationChoice::Allow},
      {"about:blank", false, NavigationChoice::Allow},
      {"app://vodozor.evil/index.html", false, NavigationChoice::Refuse},
      {"app://other/index.html", true, NavigationChoice::Refuse},
      {"https://vodozor.app/privacy", true, NavigationChoice::OpenOutside},
      {"https://vodozor.app/privacy", false, NavigationChoice::Refuse},  // scripted redirect
      {"file:///etc/passwd", true, NavigationChoice::Refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyNavigation(c.url, c.gesture), c.choice) << c.url;
}

}  // namespace
}  // namespace vodozor::desktop
