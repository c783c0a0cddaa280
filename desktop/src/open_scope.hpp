// Which URLs the interface may hand to the system's default handler.
#pragma once

#include <string_view>

namespace vodozor::desktop {

// True when `url` matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ : a mailto:, tel:, http://
// or https:// prefix, at least one word character, then at least one more character.
bool isInOpenScope(std::string_view url);

}  // namespace vodozor::desktop

namespace vodozor::desktop {

enum class NavigationChoice { Allow, OpenOutside, Refuse };

// Frames stay on the app's own origin (its pages, its blob: URLs, about:blank/srcdoc). A link the
// user followed elsewhere goes to the system's handler when the open scope allows it; anything
// else is refused.
NavigationChoice classifyNavigation(std::string_view url, bool userGesture);

}  // namespace vodozor::desktop
