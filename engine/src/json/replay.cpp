/*
 * Gives the logged-dive and replay types their JSON output, built from the field lists in the
 * included header; none uses the reading macro here.
 */
#include "vodozor/json/replay.hpp"

#include "field_lists_replay.hpp"

namespace vodozor {

VODOZOR_JSON_WRITTEN_FROM_FIELDS(LoggedGas)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(LoggedDiveSummary)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(LoggedDiveList)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(ReplayPoint)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(CeilingViolation)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(ReplayTank)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(LoggedDiveReplay)
VODOZOR_JSON_WRITTEN_FROM_FIELDS(LoggedDiveReplan)

}  // namespace vodozor
