/*
 * Gives the contingency records their nlohmann conversions, generated from their field lists. Only
 * ContingencyDeviations gets a from_json as well, so it alone has values to check after reading.
 */
#include "vodozor/json/contingencies.hpp"

#include "field_lists_contingencies.hpp"

namespace vodozor {

// Zero passes for both figures; a negative one is reported under its own field name.
void afterRead(Reader& reader, ContingencyDeviations& deviations, const Present&) {
  if (deviations.extraDepth < 0) reader.failField("extraDepth", "must be 0 or more");
  if (deviations.extraTime < 0) reader.failField("extraTime", "must be 0 or more");
}

VODOZOR_JSON_FROM_FIELDS(ContingencyDeviations)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(ContingencyGas)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(ContingencySummary)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(ContingencyVariant)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(ContingencyResult)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(BailoutPoint)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(WorstPointBailout)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(PlanFileRead)

}  // namespace vodozor
