// Unit converters used only at the edges (typed input and display).
#pragma once

namespace vodozor::conversions {

inline constexpr double kFeetPerMetre = 3.28084;
inline constexpr double kPsiPerBar = 14.5038;

double metersToFeet(double meters);
double feetToMeters(double feet);
double barToPsi(double bar);
double psiToBar(double psi);

}  // namespace vodozor::conversions
