/*
 * Converts lengths, pressures, volumes, weights and temperatures both ways; each scaled pair
 * multiplies and divides by one constant, so the two directions stay inverse up to rounding.
 */
#include "vodozor/conversions.hpp"

namespace vodozor::conversions {

double metersToFeet(double meters) { return meters * kFeetPerMetre; }
double feetToMeters(double feet) { return feet / kFeetPerMetre; }
double barToPsi(double bar) { return bar * kPsiPerBar; }
double psiToBar(double psi) { return psi / kPsiPerBar; }
double litersToCubicFeet(double liters) { return liters * kCubicFeetPerLiter; }
double cubicFeetToLiters(double cubicFeet) { return cubicFeet / kCubicFeetPerLiter; }
double kilogramsToPounds(double kilograms) { return kilograms * kPoundsPerKilogram; }
double poundsToKilograms(double pounds) { return pounds / kPoundsPerKilogram; }
// Runs left to right in double, since 9 / 5 on its own would be integer 1: 100 gives 900, then
// 180, then 212.
double celsiusToFahrenheit(double celsius) { return celsius * 9 / 5 + 32; }
double fahrenheitToCelsius(double fahrenheit) { return (fahrenheit - 32) * 5 / 9; }

}  // namespace vodozor::conversions
