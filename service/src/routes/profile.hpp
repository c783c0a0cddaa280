// The diver profile: the planner settings stored with an account.
#pragma once

#include "context.hpp"

namespace vodozor::service::detail {

// The range of one number of the diver profile: above `min` (or from it, when `minIncluded`) up
// to `max`; `setting` names the planner setting it becomes.
struct ProfileRange {
  const char* field;
  const char* setting;
  double min;
  bool minIncluded;
  double max;
};
// Every number of the diver profile with the range the planner accepts for it.
const std::vector<ProfileRange>& profileRanges();

// The diver profile a new account starts with: the planner's default settings, metric.
Json defaultProfile();
// The account's stored profile over the defaults (a field it lacks keeps its default).
Json profileOf(Context& c, std::int64_t userId);

}  // namespace vodozor::service::detail
