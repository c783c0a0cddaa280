// The ZH-L16C tissue model with gradient factors: loading, ceilings, stop grid, no-deco limit.
// Every operation is pure: it returns a new state and never alters its input.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "vodozor/environment.hpp"
#include "vodozor/gas.hpp"

namespace vodozor {

inline constexpr int kCompartments = 16;

struct TissueState {
  std::array<double, kCompartments> n2{};  // bar, compartment 1 first
  std::array<double, kCompartments> he{};  // bar
};

struct Compartment {
  double n2HalfTime, n2A, n2B, heHalfTime, heA, heB;
};
const std::array<Compartment, kCompartments>& compartmentTable();

inline constexpr double kMaxStopMinutes = 999;
// Longest stop grid stopDepths produces; a wider range is refused (empty result).
inline constexpr std::size_t kMaxStopDepthCount = 10000;

TissueState createTissueState(const Environment& environment = {});
TissueState loadConstantDepth(const TissueState& state, double depth, double minutes,
                              const GasMix& gas, const Environment& environment = {});
TissueState loadDepthChange(const TissueState& state, double fromDepth, double toDepth, double rate,
                            const GasMix& gas, const Environment& environment = {});
TissueState applySurfaceInterval(const TissueState& state, double minutes,
                                 const Environment& environment = {});

// Unrounded metres, never negative; gf is a whole percentage.
double ceilingDepth(const TissueState& state, double gf, const Environment& environment = {});
bool isNoDeco(const TissueState& state, double gf, const Environment& environment = {});
// The gradient factor the tissues have reached at `depth`, as a percentage: for each compartment
// (pressure - ambient) / (M-value at ambient - ambient), with the M-value a + ambient / b of its
// mixed coefficients; the largest of the sixteen. 0 when no compartment holds more than the
// ambient pressure. At depth 0 it is the surfacing gradient factor.
double gradientFactorReached(const TissueState& state, double depth,
                             const Environment& environment = {});
double firstStopDepth(const TissueState& state, double gf, double step,
                      const Environment& environment = {});
double gradientFactorAtDepth(double depth, double firstStop, double gfLow, double gfHigh);
// from, from - step, ... down to `to`. Empty when from < to, when step is not above 0, when an
// argument is not finite, or when the grid would exceed kMaxStopDepthCount entries.
std::vector<double> stopDepths(double from, double to, double step);
// Minutes (a multiple of 0.5, at most 999) at stopDepth until the ceiling is at or above nextDepth.
double stopTimeToClear(const TissueState& state, double stopDepth, double nextDepth,
                       const GasMix& gas, double gf, const Environment& environment = {});
// Whole minutes, or std::nullopt for unlimited.
std::optional<int> noDecoLimit(const TissueState& state, double depth, const GasMix& gas, double gf,
                               const Environment& environment = {});

}  // namespace vodozor
