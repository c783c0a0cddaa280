// Plan files (".vodozor.json"): a plan kept outside any account, mailed to a buddy or handed to
// vodozor-cli. One JSON object:
//   {"format": "vodozor-plan", "formatVersion": 1,
//    "document": <the stored plan document, as the save flow builds it>,
//    "input": <the DivePlanInput the plan was computed from>}
// The document is for people and viewers; the input is what plans the dive again, exactly (it
// keeps what the document leaves out: levels, the previous dive's tissues).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "vodozor/dive_planner.hpp"

namespace vodozor {

inline constexpr const char* kPlanFileFormat = "vodozor-plan";
inline constexpr int kPlanFileVersion = 1;

struct PlanFileRead {
  std::optional<DivePlanInput> input;  // absent when the text is refused
  bool isPlanFile = false;             // false for a bare DivePlanInput
  std::string error;                   // why it was refused, one English sentence
  // The reason as a code: "not_a_plan", "foreign_format", "no_format_version",
  // "unsupported_format_version", "no_input", "invalid_input".
  std::string errorCode;
};

// Reads a plan file, or a bare DivePlanInput (an object without "format" and "formatVersion").
// Never throws: a foreign or malformed document comes back with `error`.
PlanFileRead readPlanInput(const nlohmann::json& document);

}  // namespace vodozor
