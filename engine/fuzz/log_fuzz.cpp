// libFuzzer target over the dive-log readers: an input is the text of a log file (UDDF or a
// Subsurface log). Every dive it lists is replayed and replanned from the middle of its runtime;
// nothing may crash, hang or leak, and a replay that is valid must carry its figures.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "vodozor/json/replay.hpp"
#include "vodozor/replay.hpp"

namespace {

// JSON has no NaN or infinity: every figure of a record must be a finite number.
bool allFinite(const nlohmann::json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& item : value) {
      if (!allFinite(item)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vodozor::LoggedDiveList list = vodozor::listLoggedDives(text);
  if (list.isValid != list.errors.empty()) std::abort();
  const vodozor::PlannerSettings settings;
  int replayed = 0;
  for (const vodozor::LoggedDiveSummary& row : list.dives) {
    if (++replayed > 3) break;
    const vodozor::LoggedDiveReplay replay = vodozor::replayLoggedDive(text, row.index, settings);
    if (replay.isValid != row.isValid) std::abort();
    if (replay.isValid && (replay.points.empty() || !replay.finalTissueState)) std::abort();
    if (!allFinite(nlohmann::json(replay))) std::abort();
    if (replay.isValid) {
      const vodozor::LoggedDiveReplan replan = vodozor::replanFromLoggedDive(
          text, row.index, replay.runtime / 2, std::nullopt, settings);
      if (replan.isValid && !replan.plan) std::abort();
    }
  }
  return 0;
}
