// The diver profile: the planner settings stored with an account.
#pragma once

#include "context.hpp"

namespace vodozor::service::detail {

// The diver profile a new account starts with: the planner's default settings, metric.
Json defaultProfile();
// The account's stored profile over the defaults (a field it lacks keeps its default).
Json profileOf(Context& c, std::int64_t userId);

}  // namespace vodozor::service::detail
