#include "vodozor/ceiling.hpp"

#include <cmath>
#include <numbers>

namespace vodozor {

namespace {

constexpr double kStopTimeIncrement = 0.5;  // minutes
constexpr double kNoDecoSearchLimit = 999;  // minutes
constexpr double kNoDecoResolution = 0.5;   // minutes
constexpr double kUnlimitedThreshold = 998;

constexpr std::array<Compartment, kCompartments> kZhl16c = {{
    {5, 1.1696, 0.5578, 1.88, 1.6189, 0.477},
    {8, 1.0, 0.6514, 3.02, 1.383, 0.5747},
    {12.5, 0.8618, 0.7222, 4.72, 1.1919, 0.6527},
    {18.5, 0.7562, 0.7825, 6.99, 1.0458, 0.7223},
    {27, 0.62, 0.8126, 10.21, 0.922, 0.7582},
    {38.3, 0.5043, 0.8434, 14.48, 0.8205, 0.7957},
    {54.3, 0.441, 0.8693, 20.53, 0.7305, 0.8279},
    {77, 0.4, 0.891, 29.11, 0.6502, 0.8553},
    {109, 0.375, 0.9092, 41.2, 0.595, 0.8757},
    {146, 0.35, 0.9222, 55.19, 0.5545, 0.8903},
    {187, 0.3295, 0.9319, 70.69, 0.5333, 0.8997},
    {239, 0.3065, 0.9403, 90.34, 0.5189, 0.9073},
    {305, 0.2835, 0.9477, 115.29, 0.5181, 0.9122},
    {390, 0.261, 0.9544, 147.42, 0.5176, 0.9171},
    {498, 0.248, 0.9602, 188.24, 0.5172, 0.9217},
    {635, 0.2327, 0.9653, 240.03, 0.5119, 0.9267},
}};

double rateConstant(double halfTime) { return std::numbers::ln2 / halfTime; }

double ambientPressure(double depth, const Environment& environment) {
  return depthToPressure(depth, surfacePressure(environment), waterPressureFactor(environment));
}

// Rate constants and decay factors of every compartment, nitrogen and helium side by side.
using Column = std::array<double, kCompartments>;

struct RateConstants {
  Column n2, he;
};

const RateConstants& rateConstants() {
  static const RateConstants rates = [] {
    RateConstants made;
    for (int i = 0; i < kCompartments; ++i) {
      made.n2[i] = rateConstant(kZhl16c[i].n2HalfTime);
      made.he[i] = rateConstant(kZhl16c[i].heHalfTime);
    }
    return made;
  }();
  return rates;
}

// e^(-k * minutes) for every compartment and gas.
struct Decay {
  double minutes = 0;
  Column n2, he;
};

Decay computeDecay(double minutes) {
  const RateConstants& k = rateConstants();
  Decay decay;
  decay.minutes = minutes;
  for (int i = 0; i < kCompartments; ++i) {
    decay.n2[i] = std::exp(-k.n2[i] * minutes);
    decay.he[i] = std::exp(-k.he[i] * minutes);
  }
  return decay;
}

// The factors of a duration, computed once and reused: the half-minute multiples up to
// kTabledMinutes (stop search, stops, whole-minute travel) fill a table as they are first met,
// other durations go through a few recently used entries. The factors are the very values a fresh
// computation gives, so reuse never changes a result. Per thread, so that no state is shared.
constexpr int kTabledHalfMinutes = 256;
constexpr int kRecentDurations = 4;

struct DecayCache {
  std::array<Decay, kTabledHalfMinutes + 1> tabled;
  std::array<bool, kTabledHalfMinutes + 1> filled{};
  std::array<Decay, kRecentDurations> recent;
  std::array<bool, kRecentDurations> used{};
  int next = 0;
};

const Decay& decayOf(double minutes) {
  thread_local DecayCache cache;
  const double halves = minutes * 2;
  if (halves >= 1 && halves <= kTabledHalfMinutes && halves == std::floor(halves)) {
    const auto index = static_cast<std::size_t>(halves);
    if (!cache.filled[index]) {
      cache.tabled[index] = computeDecay(minutes);
      cache.filled[index] = true;
    }
    return cache.tabled[index];
  }
  for (int i = 0; i < kRecentDurations; ++i) {
    if (cache.used[i] && cache.recent[i].minutes == minutes) return cache.recent[i];
  }
  const int slot = cache.next;
  cache.next = (cache.next + 1) % kRecentDurations;
  cache.recent[slot] = computeDecay(minutes);
  cache.used[slot] = true;
  return cache.recent[slot];
}

// Exponential approach of every compartment to a constant inspired pressure.
void haldane(Column& pressures, double inspired, const Column& decay) {
  for (int i = 0; i < kCompartments; ++i) {
    pressures[i] = inspired + (pressures[i] - inspired) * decay[i];
  }
}

// Schreiner equation: inspired pressure changing linearly at `rate` bar per minute.
void schreiner(Column& pressures, double inspiredStart, double inspiredEnd, double rate,
               const Column& k, const Column& decay) {
  for (int i = 0; i < kCompartments; ++i) {
    pressures[i] =
        inspiredEnd - rate / k[i] + (pressures[i] - inspiredStart + rate / k[i]) * decay[i];
  }
}

// A compartment's a and b for its mix of nitrogen and helium; the nitrogen values when it holds
// no gas.
void mixedCoefficients(const Compartment& c, double n2, double he, double& a, double& b) {
  const double total = n2 + he;
  a = c.n2A;
  b = c.n2B;
  if (total > 0) {
    a = (c.n2A * n2 + c.heA * he) / total;
    b = (c.n2B * n2 + c.heB * he) / total;
  }
}

double compartmentCeiling(const Compartment& c, double n2, double he, double g, double surface,
                          double factor) {
  const double total = n2 + he;
  double a = 0;
  double b = 0;
  mixedCoefficients(c, n2, he, a, b);
  const double divisor = 1 - g + g / b;
  if (!(divisor > 0)) return 0;
  const double tolerated = (total - g * a) / divisor;
  return (tolerated - surface) / factor;
}

// The M-value coefficients as columns, so that the ceilings of several compartments can be
// computed at once.
struct Coefficients {
  Column n2A, n2B, heA, heB;
};

constexpr Coefficients kColumns = [] {
  Coefficients columns{};
  for (int i = 0; i < kCompartments; ++i) {
    columns.n2A[i] = kZhl16c[i].n2A;
    columns.n2B[i] = kZhl16c[i].n2B;
    columns.heA[i] = kZhl16c[i].heA;
    columns.heB[i] = kZhl16c[i].heB;
  }
  return columns;
}();

// The ceiling of every compartment: the operations of compartmentCeiling, first for the usual
// case (some gas in the compartment, a positive divisor) in a loop without branches that the
// compiler runs on several compartments at once, then the rare other cases mended one by one.
void compartmentCeilings(const TissueState& state, double g, double surface, double factor,
                         Column& depths) {
  Column divisors;
  for (int i = 0; i < kCompartments; ++i) {
    const double n2 = state.n2[i];
    const double he = state.he[i];
    const double total = n2 + he;
    const double a = (kColumns.n2A[i] * n2 + kColumns.heA[i] * he) / total;
    const double b = (kColumns.n2B[i] * n2 + kColumns.heB[i] * he) / total;
    divisors[i] = 1 - g + g / b;
    const double tolerated = (total - g * a) / divisors[i];
    depths[i] = (tolerated - surface) / factor;
  }
  for (int i = 0; i < kCompartments; ++i) {
    if (!(state.n2[i] + state.he[i] > 0)) {
      depths[i] = compartmentCeiling(kZhl16c[i], state.n2[i], state.he[i], g, surface, factor);
    } else if (!(divisors[i] > 0)) {
      depths[i] = 0;
    }
  }
}

// The deepest of the compartment ceilings, starting from 0 (a NaN never wins).
double deepest(const Column& depths) {
  double ceiling = 0;
  for (const double depth : depths) {
    if (depth > ceiling) ceiling = depth;
  }
  return ceiling;
}

}  // namespace

const std::array<Compartment, kCompartments>& compartmentTable() { return kZhl16c; }

TissueState createTissueState(const Environment& environment) {
  TissueState state;
  state.n2.fill(inspiredInertPressure(kAirNitrogenFraction, surfacePressure(environment)));
  return state;
}

TissueState loadConstantDepth(const TissueState& state, double depth, double minutes,
                              const GasMix& gas, const Environment& environment) {
  if (minutes <= 0) return state;
  const double ambient = ambientPressure(depth, environment);
  const double inspiredN2 = inspiredInertPressure(gas.n2 / 100, ambient);
  const double inspiredHe = inspiredInertPressure(gas.he / 100, ambient);
  const Decay& decay = decayOf(minutes);
  TissueState next = state;
  haldane(next.n2, inspiredN2, decay.n2);
  haldane(next.he, inspiredHe, decay.he);
  return next;
}

TissueState loadDepthChange(const TissueState& state, double fromDepth, double toDepth, double rate,
                            const GasMix& gas, const Environment& environment) {
  if (fromDepth == toDepth) return state;
  const double minutes = std::fabs((toDepth - fromDepth) / rate);
  const double startAmbient = ambientPressure(fromDepth, environment);
  const double endAmbient = ambientPressure(toDepth, environment);
  const Decay& decay = decayOf(minutes);
  const RateConstants& k = rateConstants();
  TissueState next = state;
  for (int gasIndex = 0; gasIndex < 2; ++gasIndex) {
    const bool nitrogen = gasIndex == 0;
    const double fraction = (nitrogen ? gas.n2 : gas.he) / 100;
    const double inspiredStart = inspiredInertPressure(fraction, startAmbient);
    const double inspiredEnd = inspiredInertPressure(fraction, endAmbient);
    const double inspiredRate = fraction * (endAmbient - startAmbient) / minutes;
    if (nitrogen) {
      schreiner(next.n2, inspiredStart, inspiredEnd, inspiredRate, k.n2, decay.n2);
    } else {
      schreiner(next.he, inspiredStart, inspiredEnd, inspiredRate, k.he, decay.he);
    }
  }
  return next;
}

TissueState applySurfaceInterval(const TissueState& state, double minutes,
                                 const Environment& environment) {
  if (minutes <= 0) return state;
  GasMix surfaceAir;
  surfaceAir.o2 = 21;
  surfaceAir.he = 0;
  surfaceAir.n2 = 79;
  return loadConstantDepth(state, 0, minutes, surfaceAir, environment);
}

double ceilingDepth(const TissueState& state, double gf, const Environment& environment) {
  Column depths;
  compartmentCeilings(state, gf / 100, surfacePressure(environment),
                      waterPressureFactor(environment), depths);
  return deepest(depths);
}

bool isNoDeco(const TissueState& state, double gf, const Environment& environment) {
  return ceilingDepth(state, gf, environment) <= 0;
}

double gradientFactorReached(const TissueState& state, double depth,
                             const Environment& environment) {
  const double ambient = ambientPressure(depth, environment);
  double reached = 0;
  for (int i = 0; i < kCompartments; ++i) {
    double a = 0;
    double b = 0;
    mixedCoefficients(kZhl16c[i], state.n2[i], state.he[i], a, b);
    const double allowed = a + ambient / b - ambient;
    if (!(allowed > 0)) continue;
    const double gf = (state.n2[i] + state.he[i] - ambient) / allowed * 100;
    if (gf > reached) reached = gf;
  }
  return reached;
}

double firstStopDepth(const TissueState& state, double gf, double step,
                      const Environment& environment) {
  const double ceiling = ceilingDepth(state, gf, environment);
  if (ceiling <= 0) return 0;
  return std::ceil(ceiling / step) * step;
}

double gradientFactorAtDepth(double depth, double firstStop, double gfLow, double gfHigh) {
  if (depth >= firstStop) return gfLow;
  if (depth <= 0) return gfHigh;
  return gfHigh + (gfLow - gfHigh) * depth / firstStop;
}

std::vector<double> stopDepths(double from, double to, double step) {
  std::vector<double> stops;
  if (!std::isfinite(from) || !std::isfinite(to) || !(step > 0) || from < to) return stops;
  if ((from - to) / step >= static_cast<double>(kMaxStopDepthCount)) return stops;
  for (int i = 0;; ++i) {
    const double depth = from - i * step;
    if (!(depth >= to)) break;
    stops.push_back(depth);
  }
  return stops;
}

double stopTimeToClear(const TissueState& state, double stopDepth, double nextDepth,
                       const GasMix& gas, double gf, const Environment& environment) {
  // Each increment loads the same half minute at the same depth: the inspired pressures and decay
  // factors are computed once. A compartment whose ceiling lies below nextDepth keeps the stop
  // going on its own, so while the one found last still does, the others need not be evaluated.
  const double g = gf / 100;
  const double surface = surfacePressure(environment);
  const double factor = waterPressureFactor(environment);
  const double ambient = ambientPressure(stopDepth, environment);
  const double inspiredN2 = inspiredInertPressure(gas.n2 / 100, ambient);
  const double inspiredHe = inspiredInertPressure(gas.he / 100, ambient);
  const Decay& decay = decayOf(kStopTimeIncrement);
  TissueState current = state;
  int holding = -1;  // the compartment found keeping the ceiling below nextDepth, if any
  // Counting increments keeps every result an exact multiple of 0.5.
  const int maxIncrements = static_cast<int>(kMaxStopMinutes / kStopTimeIncrement);
  for (int increments = 0; increments < maxIncrements; ++increments) {
    const bool held =
        holding >= 0 && compartmentCeiling(kZhl16c[holding], current.n2[holding],
                                           current.he[holding], g, surface, factor) > nextDepth;
    if (!held) {
      Column depths;
      compartmentCeilings(current, g, surface, factor, depths);
      if (deepest(depths) <= nextDepth) return increments * kStopTimeIncrement;
      holding = -1;
      for (int i = 0; i < kCompartments && holding < 0; ++i) {
        if (depths[i] > nextDepth) holding = i;
      }
    }
    haldane(current.n2, inspiredN2, decay.n2);
    haldane(current.he, inspiredHe, decay.he);
  }
  return kMaxStopMinutes;
}

std::optional<int> noDecoLimit(const TissueState& state, double depth, const GasMix& gas, double gf,
                               const Environment& environment) {
  if (!isNoDeco(state, gf, environment)) return 0;
  double low = 0;
  double high = kNoDecoSearchLimit;
  while (high - low > kNoDecoResolution) {
    const double middle = (low + high) / 2;
    const TissueState loaded = loadConstantDepth(state, depth, middle, gas, environment);
    if (isNoDeco(loaded, gf, environment)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  if (low >= kUnlimitedThreshold) return std::nullopt;
  return static_cast<int>(std::floor(low));
}

}  // namespace vodozor
