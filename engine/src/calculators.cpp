/*
 * Turns validated dive inputs into figures and ready-made display text: depth limits, equivalent
 * depths, best mix, surface consumption, ascent reserve, gas blends and unit conversions. The
 * calculators are independent and keep no state between calls. They follow one path: refuse bad
 * input, convert to metres, litres and bar, compute in doubles, then round for display. Pressure
 * at depth is taken as linear, metres times the water's bar per metre plus surface pressure. A
 * refused input comes back as a result not marked valid, and the blends add an error code that
 * blendErrorMessage turns into a sentence.
 */
#include "vodozor/calculators.hpp"

#include <cmath>
#include <map>

#include "vodozor/conversions.hpp"
#include "vodozor/gas.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor {

namespace {

// The oxygen share of the top-up air in both blend equations; 1 minus this value is the nitrogen
// share they divide by.
constexpr double kAirO2Fraction = 0.21;
constexpr int kDepthDecimals = 1;

// Rejects infinities as well as NaN, so it also catches overflow and division by zero after a
// calculation.
bool isNumber(double value) { return std::isfinite(value); }

// Any unit other than kFeet passes through as metres; an unknown unit is not reported.
double toMeters(double depth, const std::string& unit) {
  return unit == kFeet ? conversions::feetToMeters(depth) : depth;
}

DepthFigure depthFigure(double meters) {
  DepthFigure figure;
  // Callers hand over their arithmetic unchecked, so a non-finite depth is stopped here, before
  // any text is made from it.
  if (!isNumber(meters)) return figure;
  figure.isValid = true;
  figure.meters = meters;
  figure.feet = conversions::metersToFeet(meters);
  figure.metersText = formatDisplayFixed(figure.meters, kDepthDecimals);
  figure.feetText = formatDisplayFixed(figure.feet, kDepthDecimals);
  return figure;
}

// Surface pressure expressed as metres of the environment's water.
double surfaceHead(const Environment& environment) {
  return surfacePressure(environment) / waterPressureFactor(environment);
}

}  // namespace

// The highest ambient pressure allowed is ppo2 divided by the oxygen fraction; taking off the
// surface pressure leaves the water's share. With 32% and 1.4 bar that is 4.375 bar, so at 1 bar
// surface and 0.1 bar per metre the limit is 33.75 m. The result is not clamped: a ppo2 already
// exceeded at the surface gives a negative depth.
DepthFigure calculateMod(double o2, double ppo2, const Environment& environment) {
  if (!isNumber(o2) || !isNumber(ppo2) || o2 <= 0 || o2 > 100 || ppo2 <= 0) return {};
  const double surface = surfacePressure(environment);
  return depthFigure((ppo2 / (o2 / 100) - surface) / waterPressureFactor(environment));
}

BestMixResult calculateBestMix(double depth, const std::string& depthUnit, double ppo2,
                               const Environment& environment) {
  BestMixResult result;
  if (!isNumber(depth) || !isNumber(ppo2) || depth < 0 || ppo2 <= 0) return result;
  const double ambient =
      toMeters(depth, depthUnit) * waterPressureFactor(environment) + surfacePressure(environment);
  // At 30 m with 1 bar surface and 0.1 bar per metre, ambient is 4 bar, so a ppo2 of 1.4 gives
  // 35%.
  const double percent = ppo2 / ambient * 100;
  if (!isNumber(percent)) return result;
  result.isValid = true;
  // Shallow depths can ask for more than pure oxygen: 1.4 bar at a 1 bar surface gives 140%, which
  // is held at 100.
  result.o2Percent = percent > 100 ? 100 : percent;
  result.percentText = percent > 100 ? "100.0" : formatDisplayFixed(percent, 1);
  // The label follows the figure as shown.
  const double shown = roundDisplayFixed(result.o2Percent, 1);
  result.eanNumber = saturatingInt(roundDisplayFixed(shown, 0));
  // Comparing the rounded figure keeps label and number in agreement: 20.96 is shown as 21.0 and
  // is therefore air, not hypoxic. Shown values from 21.0 to 21.9 count as air.
  if (shown < 21) {
    result.label = "hypoxic";
    result.labelText = "Hypoxic Mix";
  } else if (shown < 22) {
    result.label = "air";
    result.labelText = "AIR";
  } else {
    result.label = "ean";
    result.labelText = "EAN " + std::to_string(result.eanNumber);
  }
  return result;
}

DepthFigure calculateEad(double depth, const std::string& depthUnit, double o2,
                         const Environment& environment) {
  if (!isNumber(depth) || !isNumber(o2) || depth < 0 || o2 < 21 || o2 > 100) return {};
  // Head turns depth into absolute pressure measured in metres of water, so the nitrogen ratio can
  // be applied directly and the head taken off again. With a head of 10 m and air nitrogen of
  // 0.79, 32% at 30 m gives 40 * 0.68 / 0.79 - 10, about 24.4 m. Pure oxygen leaves minus the
  // head, a negative depth.
  const double head = surfaceHead(environment);
  return depthFigure((toMeters(depth, depthUnit) + head) * ((1 - o2 / 100) / kAirNitrogenFraction) -
                     head);
}

DepthFigure calculateEnd(double depth, const std::string& depthUnit, double o2, double he,
                         bool oxygenNarcotic, const Environment& environment) {
  // A helium value that is not finite counts as no helium instead of making the input invalid.
  // This must precede the range checks, where a NaN would slip through since its comparisons are
  // false.
  if (!isNumber(he)) he = 0;
  if (!isNumber(depth) || !isNumber(o2) || depth < 0 || o2 < 1 || o2 > 100 || he < 0 ||
      o2 + he > 100) {
    return {};
  }
  const double head = surfaceHead(environment);
  const double meters = toMeters(depth, depthUnit);
  // When oxygen counts as narcotic, only the helium fraction matters. Otherwise the nitrogen
  // fraction is passed, the rest after oxygen and helium: 0.37 for 18% oxygen and 45% helium.
  if (oxygenNarcotic) return depthFigure(endOxygenNarcotic(meters, he / 100, head));
  return depthFigure(endNitrogenNarcotic(meters, 1 - o2 / 100 - he / 100, head));
}

// Gas used, as surface litres, is tank volume times pressure drop; dividing by ambient pressure
// and minutes gives the surface rate. A 12 L tank going from 200 to 50 bar in 40 minutes at 3 bar
// ambient gives 1800 / 3 / 40 = 15 L/min. A start pressure not above the end pressure is refused,
// so the rate cannot be zero or negative through the pressures.
SacResult calculateSac(const SacInput& input) {
  SacResult result;
  const double volume = input.tankVolume, start = input.startPressure, end = input.endPressure,
               depth = input.averageDepth, time = input.diveTime;
  if (!isNumber(volume) || !isNumber(start) || !isNumber(end) || !isNumber(depth) ||
      !isNumber(time) || volume <= 0 || start <= 0 || end < 0 || depth < 0 || time <= 0 ||
      start <= end) {
    return result;
  }
  const double liters =
      input.volumeUnit == "cuft" ? volume * conversions::kLitersPerCubicFoot : volume;
  const bool psi = input.pressureUnit == "psi";
  const double startBar = psi ? conversions::psiToBar(start) : start;
  const double endBar = psi ? conversions::psiToBar(end) : end;
  const double ambient = toMeters(depth, input.depthUnit) * waterPressureFactor(input.environment) +
                         surfacePressure(input.environment);
  const double sac = liters * (startBar - endBar) / ambient / time;
  if (!isNumber(sac)) return result;
  result.isValid = true;
  result.litersPerMinText = formatDisplayFixed(sac, 1);
  result.litersPerMin = roundDisplayFixed(sac, 1);
  // Cubic feet are derived from the litre figure already rounded to 0.1, so the two displayed
  // rates agree with each other.
  const double cubicFeet = result.litersPerMin / conversions::kLitersPerCubicFoot;
  result.cubicFeetPerMinText = formatDisplayFixed(cubicFeet, 2);
  result.cubicFeetPerMin = roundDisplayFixed(cubicFeet, 2);
  struct Band {
    double upTo;
    const char* name;
    const char* text;
  };
  // Upper limits are inclusive and must stay ascending, because the first match wins. The infinite
  // last limit guarantees a match. The rounded rate is compared, so 12.04 becomes 12.0 and is
  // still excellent.
  static constexpr Band kBands[] = {
      {12, "excellent", "Excellent - Very efficient air consumption"},
      {16, "good", "Good - Average recreational diver"},
      {20, "average", "Average - Room for improvement"},
      {INFINITY, "high", "High - Consider relaxation techniques"},
  };
  for (const Band& band : kBands) {
    if (result.litersPerMin <= band.upTo) {
      result.band = band.name;
      result.bandText = band.text;
      break;
    }
  }
  return result;
}

// Counts the gas for the ascent alone, with no minutes spent at maximum depth. Minutes on each leg
// are weighted by ambient pressure, then multiplied by breathing rate and number of divers.
RockBottomResult calculateRockBottom(const RockBottomInput& input) {
  RockBottomResult result;
  // Without air sharing the stress factor is ignored entirely, even an invalid one, since the
  // check below sees 1 instead.
  const double factor = input.shareAir ? input.stressFactor : 1;
  for (double value : {input.maxDepth, input.sacRate, factor, input.ascentRate, input.tankVolume}) {
    if (!isNumber(value) || value <= 0) return result;
  }
  const double depth = toMeters(input.maxDepth, input.depthUnit);
  const double rate = input.ascentRateUnit == "fpm" ? conversions::feetToMeters(input.ascentRate)
                                                    : input.ascentRate;
  const double breathing = input.sacRate * factor;
  const double divers = input.shareAir ? 2 : 1;
  const double surface = surfacePressure(input.environment);
  const double perMeter = waterPressureFactor(input.environment);
  const auto ambient = [&](double meters) { return meters * perMeter + surface; };

  // An incomplete or non-finite stop is dropped and the ascent is computed as direct; the input is
  // not refused.
  const bool stopGiven = input.safetyStop && input.stopDepth && input.stopDuration &&
                         isNumber(*input.stopDepth) && isNumber(*input.stopDuration);
  const double stop = stopGiven ? toMeters(*input.stopDepth, input.depthUnit) : 0;
  double pressureMinutes = 0;
  // A stop at or below the maximum depth is also ignored, as the first leg would otherwise have
  // zero or negative length.
  if (stopGiven && stop < depth) {
    const double toStop = (depth - stop) / rate;
    const double atStop = *input.stopDuration;
    const double toSurface = stop / rate;
    result.ascentTime = toStop + atStop + toSurface;
    // Pressure is linear in depth, so a leg at steady speed averages the pressure at its midpoint.
    // From 30 m at 10 m/min with 3 minutes at 5 m, 1 bar surface and 0.1 bar per metre: 2.5 * 2.75
    // + 3 * 1.5 + 0.5 * 1.25 = 12 bar-minutes. Two divers breathing 40 L/min each then need 960 L.
    pressureMinutes = toStop * ambient((depth + stop) / 2) + atStop * ambient(stop) +
                      toSurface * ambient(stop / 2);
  } else {
    result.ascentTime = depth / rate;
    pressureMinutes = result.ascentTime * ambient(depth / 2);
  }
  result.gasLiters = breathing * divers * pressureMinutes;
  result.turnPressureBar = result.gasLiters / input.tankVolume;
  result.turnPressurePsi = conversions::barToPsi(result.turnPressureBar);
  // Fields have been filled by now, so failure returns a fresh result instead of the partly
  // written one.
  if (!isNumber(result.gasLiters) || !isNumber(result.ascentTime)) return RockBottomResult{};
  result.isValid = true;
  // Reserves are rounded up so that display never understates them. Bar and psi are each rounded
  // from unrounded values, so the psi figure is not the conversion of the rounded bar figure.
  result.gasLitersRounded = std::ceil(result.gasLiters);
  result.turnPressureBarRounded = std::ceil(result.turnPressureBar);
  result.turnPressurePsiRounded = std::ceil(result.turnPressurePsi);
  result.ascentTimeText = formatDisplayFixed(result.ascentTime, 1);
  return result;
}

namespace {

// Sets the pressures to the current one, so a refused blend reads as a tank left unchanged.
NitroxBlendResult invalidNitrox(double currentPressure, const std::string& code) {
  NitroxBlendResult result;
  result.pressureAfterO2 = currentPressure;
  result.finalPressure = currentPressure;
  result.error = code;
  return result;
}

TrimixBlendResult invalidTrimix(double currentPressure, const std::string& code) {
  TrimixBlendResult result;
  result.pressureAfterO2 = currentPressure;
  result.pressureAfterHe = currentPressure;
  result.finalPressure = currentPressure;
  result.error = code;
  return result;
}

// Blend figures are rounded to 0.1 bar, halves up.
double roundTenth(double bar) { return roundHalfUp(bar * 10) / 10; }

}  // namespace

NitroxBlendResult computeNitroxBlend(double currentPressure, double currentO2,
                                     double targetPressure, double targetO2) {
  for (double value : {currentPressure, currentO2, targetPressure, targetO2}) {
    if (!isNumber(value)) {
      // A current pressure that is itself not finite is replaced by 0, keeping NaN out of the
      // returned pressures.
      return invalidNitrox(isNumber(currentPressure) ? currentPressure : 0, "invalidParameters");
    }
  }
  if (targetPressure <= currentPressure)
    return invalidNitrox(currentPressure, "targetPressureTooLow");
  if (targetO2 < 21) return invalidNitrox(currentPressure, "targetO2TooLow");
  if (targetO2 > 100) return invalidNitrox(currentPressure, "targetO2TooHigh");
  const double currentFraction = currentO2 / 100, targetFraction = targetO2 / 100;
  // Solves the nitrogen balance: the target's nitrogen is what the tank holds plus 0.79 of the air
  // added last. Going from 50 bar of 32% to 200 bar of 32% gives (200 * 0.11 + 50 * 0.68) / 0.79 =
  // 70.9 bar after oxygen, then 129.1 bar of air.
  const double afterO2 = (targetPressure * (targetFraction - kAirO2Fraction) +
                          currentPressure * (1 - currentFraction)) /
                         (1 - kAirO2Fraction);
  const double o2ToAdd = afterO2 - currentPressure;
  const double airToAdd = targetPressure - afterO2;
  // Negative when the tank holds more oxygen above the air level than the target can contain.
  if (o2ToAdd < 0) return invalidNitrox(currentPressure, "cannotAchieveWithCurrentGas");
  // Negative when the nitrogen already in the tank exceeds what the target allows, as with 50 bar
  // of air and a target of 200 bar at 90%.
  if (airToAdd < 0) return invalidNitrox(currentPressure, "targetO2TooHighForAirTop");
  NitroxBlendResult result;
  // Each step is rounded separately from the exact values, so the displayed parts can miss the
  // total by a tenth.
  result.o2ToAdd = roundTenth(o2ToAdd);
  result.pressureAfterO2 = roundTenth(afterO2);
  result.airToAdd = roundTenth(airToAdd);
  result.finalPressure = targetPressure;
  result.isValid = true;
  return result;
}

TrimixBlendResult computeTrimixBlend(double currentPressure, double currentO2, double currentHe,
                                     double targetPressure, double targetO2, double targetHe) {
  for (double value : {currentPressure, currentO2, currentHe, targetPressure, targetO2, targetHe}) {
    if (!isNumber(value)) {
      return invalidTrimix(isNumber(currentPressure) ? currentPressure : 0, "invalidParameters");
    }
  }
  if (targetPressure <= currentPressure)
    return invalidTrimix(currentPressure, "targetPressureTooLow");
  if (targetO2 + targetHe > 100) return invalidTrimix(currentPressure, "gasPercentageExceeds100");
  const double oc = currentO2 / 100, hc = currentHe / 100;
  const double ot = targetO2 / 100, ht = targetHe / 100;
  const double heToAdd = targetPressure * ht - currentPressure * hc;
  // The same nitrogen balance, with helium taking part of the space air would fill. From an empty
  // tank to 200 bar of 18% oxygen and 45% helium: 200 * (0.18 - 0.21 * 0.55) / 0.79 = 16.3 bar of
  // oxygen, 90 bar of helium, then 93.7 bar of air.
  const double afterO2 = (targetPressure * (ot - kAirO2Fraction * (1 - ht)) +
                          currentPressure * (1 - oc - kAirO2Fraction * hc)) /
                         (1 - kAirO2Fraction);
  const double o2ToAdd = afterO2 - currentPressure;
  const double afterHe = afterO2 + heToAdd;
  const double airToAdd = targetPressure - afterHe;
  // Several steps can be negative at once; the order of these checks decides which code is
  // reported.
  if (o2ToAdd < 0) return invalidTrimix(currentPressure, "cannotAchieveO2");
  if (heToAdd < 0) return invalidTrimix(currentPressure, "cannotAchieveHe");
  if (airToAdd < 0) return invalidTrimix(currentPressure, "cannotTopWithAir");
  TrimixBlendResult result;
  result.o2ToAdd = roundTenth(o2ToAdd);
  result.pressureAfterO2 = roundTenth(afterO2);
  result.heToAdd = roundTenth(heToAdd);
  result.pressureAfterHe = roundTenth(afterHe);
  result.airToAdd = roundTenth(airToAdd);
  result.finalPressure = targetPressure;
  result.isValid = true;
  return result;
}

// Keys must match the codes returned above exactly. A code with no entry, "invalidParameters"
// included, gets the general text.
std::string blendErrorMessage(const std::string& code) {
  static const std::map<std::string, std::string> kMessages = {
      {"targetPressureTooLow", "Target pressure must be higher than current pressure"},
      {"targetO2TooLow", "Target O₂ cannot be lower than 21%"},
      {"targetO2TooHigh", "Target O₂ cannot exceed 100%"},
      {"cannotAchieveWithCurrentGas", "Cannot achieve target mix - current O₂ is too high"},
      {"targetO2TooHighForAirTop", "Target O₂ is too high to top up with air - use pure O₂ only"},
      {"gasPercentageExceeds100", "O₂ + He cannot exceed 100%"},
      {"cannotAchieveO2", "Cannot achieve target O₂ - current O₂ is too high"},
      {"cannotAchieveHe", "Cannot achieve target He - current He is too high"},
      {"cannotTopWithAir", "Cannot top with air - gas percentages are too high"},
  };
  const auto found = kMessages.find(code);
  return found == kMessages.end() ? "Invalid parameters" : found->second;
}

UnitConversion convertUnit(const std::string& quantity, const std::string& direction,
                           double value) {
  // One conversion function and one number of decimals per direction. Speed reuses the depth
  // functions because the time unit is the same on both sides. Cubic feet get four decimals since
  // a litre is only about 0.0353 of one.
  struct Card {
    double (*toImperial)(double);
    double (*toMetric)(double);
    int imperialDecimals;
    int metricDecimals;
  };
  static const std::map<std::string, Card> kCards = {
      {"depth", {conversions::metersToFeet, conversions::feetToMeters, 2, 2}},
      {"temperature", {conversions::celsiusToFahrenheit, conversions::fahrenheitToCelsius, 2, 2}},
      {"pressure", {conversions::barToPsi, conversions::psiToBar, 2, 2}},
      {"volume", {conversions::litersToCubicFeet, conversions::cubicFeetToLiters, 4, 2}},
      {"weight", {conversions::kilogramsToPounds, conversions::poundsToKilograms, 2, 2}},
      {"speed", {conversions::metersToFeet, conversions::feetToMeters, 2, 2}},
  };
  UnitConversion result;
  const auto card = kCards.find(quantity);
  if (card == kCards.end()) {
    result.error = "Unknown quantity: " + quantity;
    return result;
  }
  // Checked explicitly because the choice below treats everything except "toImperial" as metric.
  if (direction != "toImperial" && direction != "toMetric") {
    result.error = "Unknown direction: " + direction;
    return result;
  }
  if (!isNumber(value)) {
    result.error = "Value is not a number";
    return result;
  }
  const bool toImperial = direction == "toImperial";
  result.value = toImperial ? card->second.toImperial(value) : card->second.toMetric(value);
  result.text = formatDisplayFixed(
      result.value, toImperial ? card->second.imperialDecimals : card->second.metricDecimals);
  // A finite input can still overflow, such as 1e308 metres to feet. The text was formatted before
  // this check, so it has to be cleared.
  result.isValid = isNumber(result.value);
  if (!result.isValid) {
    result.text.clear();
    result.error = "Value is out of range";
  }
  return result;
}

}  // namespace vodozor
