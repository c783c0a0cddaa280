// Unit factors and converters, used only at the edges (typed input and display).
#pragma once

namespace vodozor::conversions {

inline constexpr double kFeetPerMetre = 3.28084;
inline constexpr double kPsiPerBar = 14.5038;
inline constexpr double kLitersPerCubicFoot = 28.3168;
inline constexpr double kCubicFeetPerLiter = 0.0353147;
inline constexpr double kPoundsPerKilogram = 2.20462;

double metersToFeet(double meters);
double feetToMeters(double feet);
double barToPsi(double bar);
double psiToBar(double psi);
double litersToCubicFeet(double liters);
double cubicFeetToLiters(double cubicFeet);
double kilogramsToPounds(double kilograms);
double poundsToKilograms(double pounds);
double celsiusToFahrenheit(double celsius);
double fahrenheitToCelsius(double fahrenheit);

}  // namespace vodozor::conversions
