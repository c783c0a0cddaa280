// The contingency comparison as text: one row per variant (runtime, decompression, first stop,
// CNS, OTU, gas per tank), then each variant's stops as a diver copies them onto wet notes.
#pragma once

#include <ostream>

#include "vodozor/contingencies.hpp"

namespace vodozor::cli {

void printContingencyTable(std::ostream& out, const ContingencyResult& contingencies);

}  // namespace vodozor::cli
