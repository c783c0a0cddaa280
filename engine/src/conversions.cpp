#include "vodozor/conversions.hpp"

namespace vodozor::conversions {

double metersToFeet(double meters) { return meters * kFeetPerMetre; }
double feetToMeters(double feet) { return feet / kFeetPerMetre; }
double barToPsi(double bar) { return bar * kPsiPerBar; }
double psiToBar(double psi) { return psi / kPsiPerBar; }

}  // namespace vodozor::conversions
