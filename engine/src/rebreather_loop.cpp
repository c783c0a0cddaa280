// The loop's figures: setpoint by depth, the loop gas and its equivalent open-circuit mix, the
// loop's ppO2, metabolic oxygen and the diluent a descent adds.
#include <cmath>
#include <string>

#include "plan_support.hpp"
#include "vodozor/rebreather.hpp"

namespace vodozor {

namespace {

// Computes what a diver breathes on the loop from depth, setpoint and diluent, without keeping any
// state. loopGasComposition does the main work and equivalentLoopGas wraps its percentages as a
// gas the open-circuit models can read. loopPpo2 and descentDiluent work from pressure directly.
double roundPercent(double fraction) { return roundHalfUp(fraction * 10000) / 100; }

}  // namespace

// The switch depth itself already counts as high: with a switch at 20 m, a descent uses the low
// setpoint at 19.5 m and the high one at 20 m.
double setpointAtDepth(double depth, const SetpointConfig& setpoints, bool descending) {
  return descending && depth < setpoints.switchDepth ? setpoints.lowSetpoint
                                                     : setpoints.highSetpoint;
}

LoopComposition loopGasComposition(double depth, double setpoint, const GasMix& diluent,
                                   const Environment& environment) {
  const double ambient = surfacePressure(environment) + depth * waterPressureFactor(environment);
  const double o2 = setpoint / ambient;
  // A setpoint at or above ambient pressure cannot be reached, so the loop is pure oxygen.
  if (o2 >= 1) return {100, 0, 0};
  // Here the diluent alone brings more oxygen than the setpoint asks for, so its own mix is the
  // loop's.
  if (o2 < diluent.o2 / 100) return {diluent.o2, diluent.he, diluent.n2};
  const double rest = 1 - o2;
  const double inert = diluent.he + diluent.n2;
  // The rest is shared in the diluent's helium to nitrogen ratio. A setpoint of 1.3 at 4 bar with
  // 18/45 diluent gives 32.5% oxygen, 37.04% helium and 30.46% nitrogen. Without inert gas in the
  // diluent, the rest counts as nitrogen.
  const double he = inert > 0 ? rest * diluent.he / inert : 0;
  const double n2 = inert > 0 ? rest * diluent.n2 / inert : rest;
  return {roundPercent(o2), roundPercent(he), roundPercent(n2)};
}

GasMix equivalentLoopGas(double depth, double setpoint, const GasMix& diluent,
                         const Environment& environment) {
  const LoopComposition loop = loopGasComposition(depth, setpoint, diluent, environment);
  GasMix gas;
  gas.id = "ccr-eq-" + formatShortest(depth) + "-" + formatShortest(setpoint);
  gas.name = "SP " + plan::setpointText(setpoint);
  gas.o2 = loop.o2;
  gas.he = loop.he;
  gas.n2 = loop.n2;
  gas.isBottomGas = true;
  gas.isDecoGas = false;
  gas.mod = 999;
  gas.minDepth = 0;
  return gas;
}

double diluentPpo2(double depth, const GasMix& diluent, const Environment& environment) {
  return diluent.o2 / 100 * (kSeaLevelPressure + depth * waterPressureFactor(environment));
}

double loopPpo2(double depth, double setpoint, const GasMix& diluent,
                const Environment& environment) {
  const double own = diluentPpo2(depth, diluent, environment);
  return own >= setpoint ? own : setpoint;
}

double metabolicOxygen(double metabolicRate, double minutes) { return metabolicRate * minutes; }

double descentDiluent(double fromDepth, double toDepth, const Environment& environment) {
  // Ascents add nothing, and the negated test also returns 0 for a NaN depth.
  if (!(toDepth > fromDepth)) return 0;
  const double factor = waterPressureFactor(environment);
  return kLoopVolume *
         ((kSeaLevelPressure + toDepth * factor) - (kSeaLevelPressure + fromDepth * factor));
}

}  // namespace vodozor
