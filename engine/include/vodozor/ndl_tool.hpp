// The stand-alone no-decompression-limit estimate: a closed-form solution of each compartment's
// uptake against a GF-High-reduced surface M-value, with its own coefficient table. It does not use
// the tissue model of the planners, includes no descent and ignores water vapour.
#pragma once

#include <optional>
#include <string>

#include "vodozor/environment.hpp"

namespace vodozor {

// What a no-decompression figure assumes, so that a screen can state it beside the figure. The
// gradient-factor tool and the successive-dives tool answer the same question differently: at
// 30 m on air with GF High 70, 8 minutes here (no descent) and 7 there (the descent loaded first,
// then the minutes left at depth).
struct NoDecoBasis {
  std::string model;          // "closedForm" (this tool's own table) or "tissueModel" (ZH-L16C)
  std::string descent;        // "notCounted", "loadedBefore" (minutes at depth after the descent)
                              // or "includedInTime" (the descent's minutes are part of the figure)
  double gradientFactor = 0;  // percent: GF High; GF Low plays no part
  bool waterVapour = false;   // alveolar water vapour in the inspired pressure
  std::optional<double> descentSpeed;  // m/min, when the descent is loaded
};

// Result of the estimate: no result (depth 0 or less), unlimited, or whole minutes.
struct NoDecoEstimate {
  bool hasResult = false;
  bool unlimited = false;
  int minutes = 0;  // meaningful when hasResult and not unlimited
  NoDecoBasis basis;
};

// `o2` in percent; every non-oxygen part counts as nitrogen. `gfHigh` a whole percentage.
NoDecoEstimate estimateNoDecoLimit(double depth, double gfHigh, double o2,
                                   const Environment& environment = {});

}  // namespace vodozor
