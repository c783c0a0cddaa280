/*
 * Reads a dive plan from parsed JSON, either wrapped in a plan file envelope or as the bare input
 * object. The envelope is checked from the outside in, and the first failure ends the read with a
 * code and a text; only then are the plan's fields converted. Failures of the checks and JSON
 * exceptions from the conversion come back in the result.
 */
#include "vodozor/plan_file.hpp"

#include "vodozor/json/plan.hpp"

namespace vodozor {

namespace {

PlanFileRead refused(std::string code, std::string error, bool isPlanFile) {
  PlanFileRead read;
  read.isPlanFile = isPlanFile;
  read.errorCode = std::move(code);
  read.error = std::move(error);
  return read;
}

}  // namespace

PlanFileRead readPlanInput(const nlohmann::json& document) {
  if (!document.is_object())
    return refused("not_a_plan", "The file does not hold a dive plan.", false);
  // Either key alone marks an envelope, so a file with a version but no format is refused as
  // foreign, not read as a bare plan.
  const bool isPlanFile = document.contains("format") || document.contains("formatVersion");
  const nlohmann::json* input = &document;
  if (isPlanFile) {
    const auto format = document.find("format");
    if (format == document.end() || !format->is_string() || *format != kPlanFileFormat) {
      return refused("foreign_format", "The file is not a Vodozor plan file.", true);
    }
    const auto version = document.find("formatVersion");
    // A version written as 1.0 or "1" is refused here, because neither is a JSON integer.
    if (version == document.end() || !version->is_number_integer()) {
      return refused("no_format_version", "The plan file has no format version.", true);
    }
    // Compared before the input is looked at, so a file in another version is reported as such and
    // not as one with bad fields.
    if (version->get<long long>() != kPlanFileVersion) {
      return refused("unsupported_format_version",
                     "The plan file has format version " + version->dump() +
                         ", which this version of Vodozor cannot read (it reads version " +
                         std::to_string(kPlanFileVersion) + ").",
                     true);
    }
    const auto found = document.find("input");
    if (found == document.end() || !found->is_object()) {
      return refused("no_input", "The plan file holds no plan input.", true);
    }
    // Points into `document` and copies nothing; the reference outlives this use.
    input = &*found;
  }
  PlanFileRead read;
  read.isPlanFile = isPlanFile;
  try {
    // The conversion throws on bad fields. JsonReadError has a text fit to show and is passed on,
    // while the library's own exceptions get a fixed wording.
    read.input = input->get<DivePlanInput>();
  } catch (const json_read::JsonReadError& error) {
    return refused("invalid_input",
                   std::string("The plan input is not valid: ") + error.what() + ".", isPlanFile);
  } catch (const nlohmann::json::exception&) {
    return refused("invalid_input", "The plan input is not valid: a field has the wrong type.",
                   isPlanFile);
  }
  return read;
}

}  // namespace vodozor
