// The stand-alone no-decompression-limit estimate: a closed-form solution of each compartment's
// uptake against a GF-High-reduced surface M-value, with its own coefficient table. It does not use
// the tissue model of the planners, includes no descent and ignores water vapour.
#pragma once

#include "vodozor/environment.hpp"

namespace vodozor {

// Result of the estimate: no result (depth 0 or less), unlimited, or whole minutes.
struct NoDecoEstimate {
  bool hasResult = false;
  bool unlimited = false;
  int minutes = 0;  // meaningful when hasResult and not unlimited
};

// `o2` in percent; every non-oxygen part counts as nitrogen. `gfHigh` a whole percentage.
NoDecoEstimate estimateNoDecoLimit(double depth, double gfHigh, double o2,
                                   const Environment& environment = {});

}  // namespace vodozor
