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

// Exponential approach of a compartment to a constant inspired pressure.
double haldane(double pressure, double inspired, double halfTime, double minutes) {
  return inspired + (pressure - inspired) * std::exp(-rateConstant(halfTime) * minutes);
}

// Schreiner equation: inspired pressure changing linearly at `rate` bar per minute.
double schreiner(double pressure, double inspiredStart, double inspiredEnd, double rate,
                 double halfTime, double minutes) {
  const double k = rateConstant(halfTime);
  return inspiredEnd - rate / k + (pressure - inspiredStart + rate / k) * std::exp(-k * minutes);
}

double compartmentCeiling(const Compartment& c, double n2, double he, double g, double surface,
                          double factor) {
  const double total = n2 + he;
  double a = c.n2A;
  double b = c.n2B;
  if (total > 0) {
    a = (c.n2A * n2 + c.heA * he) / total;
    b = (c.n2B * n2 + c.heB * he) / total;
  }
  const double divisor = 1 - g + g / b;
  if (!(divisor > 0)) return 0;
  const double tolerated = (total - g * a) / divisor;
  return (tolerated - surface) / factor;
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
  TissueState next = state;
  for (int i = 0; i < kCompartments; ++i) {
    next.n2[i] = haldane(state.n2[i], inspiredN2, kZhl16c[i].n2HalfTime, minutes);
    next.he[i] = haldane(state.he[i], inspiredHe, kZhl16c[i].heHalfTime, minutes);
  }
  return next;
}

TissueState loadDepthChange(const TissueState& state, double fromDepth, double toDepth, double rate,
                            const GasMix& gas, const Environment& environment) {
  if (fromDepth == toDepth) return state;
  const double minutes = std::fabs((toDepth - fromDepth) / rate);
  const double startAmbient = ambientPressure(fromDepth, environment);
  const double endAmbient = ambientPressure(toDepth, environment);
  TissueState next = state;
  for (int gasIndex = 0; gasIndex < 2; ++gasIndex) {
    const bool nitrogen = gasIndex == 0;
    const double fraction = (nitrogen ? gas.n2 : gas.he) / 100;
    const double inspiredStart = inspiredInertPressure(fraction, startAmbient);
    const double inspiredEnd = inspiredInertPressure(fraction, endAmbient);
    const double inspiredRate = fraction * (endAmbient - startAmbient) / minutes;
    for (int i = 0; i < kCompartments; ++i) {
      if (nitrogen) {
        next.n2[i] = schreiner(state.n2[i], inspiredStart, inspiredEnd, inspiredRate,
                               kZhl16c[i].n2HalfTime, minutes);
      } else {
        next.he[i] = schreiner(state.he[i], inspiredStart, inspiredEnd, inspiredRate,
                               kZhl16c[i].heHalfTime, minutes);
      }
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
  const double g = gf / 100;
  const double surface = surfacePressure(environment);
  const double factor = waterPressureFactor(environment);
  double ceiling = 0;
  for (int i = 0; i < kCompartments; ++i) {
    const double depth =
        compartmentCeiling(kZhl16c[i], state.n2[i], state.he[i], g, surface, factor);
    if (depth > ceiling) ceiling = depth;
  }
  return ceiling;
}

bool isNoDeco(const TissueState& state, double gf, const Environment& environment) {
  return ceilingDepth(state, gf, environment) <= 0;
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
  TissueState current = state;
  // Counting increments keeps every result an exact multiple of 0.5.
  const int maxIncrements = static_cast<int>(kMaxStopMinutes / kStopTimeIncrement);
  for (int increments = 0; increments < maxIncrements; ++increments) {
    if (ceilingDepth(current, gf, environment) <= nextDepth) return increments * kStopTimeIncrement;
    current = loadConstantDepth(current, stopDepth, kStopTimeIncrement, gas, environment);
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
