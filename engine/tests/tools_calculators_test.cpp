// Figures of the gas calculators, checked against worked examples of each screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vodozor/calculators.hpp"
#include "vodozor/numeric.hpp"

namespace vodozor {
namespace {

// Stands for a figure that is missing or cannot be read. The tests below expect it to give empty
// text or an invalid result, except for helium in calculateEnd, where it counts as 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const Environment kSea{"salt", 0};
const Environment kFresh{"fresh", 0};
const Environment kSalt2000{"salt", 2000};
const Environment kFresh1000{"fresh", 1000};

// The stored binary value decides a tie, not the decimal typed in the source. 1.125 is exact, so
// it is a true half and gives 1.13, while 9.995 is stored slightly below the half and gives 9.99.
// A negative value that rounds to zero loses its sign, as -0.04 does.
TEST(DisplayFormat, RoundsHalvesAwayFromZeroOnTheExactBinaryValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.25, 1, "0.3"},        {-0.25, 1, "-0.3"},   {2.5, 0, "3"},
      {-2.5, 0, "-3"},         {1.005, 2, "1.00"},  // stored as 1.00499999999999989...
      {1.125, 2, "1.13"},      {9.995, 2, "9.99"},   {9.9951, 2, "10.00"},
      {99.96, 1, "100.0"},     {-0.04, 1, "0.0"},    {0, 2, "0.00"},
      {123456.5, 0, "123457"}, {1e-300, 3, "0.000"}, {2900.76, 2, "2900.76"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatDisplayFixed(c.value, c.decimals), c.text) << c.value;
  }
  EXPECT_EQ(formatDisplayFixed(kNaN, 1), "");
  EXPECT_EQ(formatDisplayFixed(std::numeric_limits<double>::infinity(), 1), "");
  // The trimmed form drops a fraction that is all zeros, so 200 to one decimal has no ".0", while
  // 27.848 keeps its rounded digit.
  EXPECT_EQ(formatDisplayTrimmed(200, 1), "200");
  EXPECT_EQ(formatDisplayTrimmed(27.848, 1), "27.8");
  EXPECT_EQ(formatDisplayTrimmed(403.94, 1), "403.9");
  // This one returns a number instead of text, and 13.3 has no exact binary form, so the
  // comparison allows a few units in the last place.
  EXPECT_DOUBLE_EQ(roundDisplayFixed(13.333, 1), 13.3);
}

// The display rounding decided from the C library's exact decimal expansion of the magnitude
// (every double has one within 1100 digits after the point), halves rounded away from zero.
struct Expansion {
  // For 1.5 this holds "15" followed by 1099 zeros, and whole is 1.
  std::string digits;  // without the point
  std::size_t whole;   // digits before the point
};

// Needs a finite magnitude of zero or more: infinity or NaN prints without a point, and the erase
// below would then throw. The largest double takes 309 digits, a point, 1100 decimals and the
// terminator, 1411 characters in all, so 1600 is enough.
Expansion exactExpansion(double magnitude) {
  std::vector<char> buffer(1600);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", 1100, magnitude);
  std::string digits(buffer.data());
  // The index of the point is also the number of digits before it, so it is returned as the whole
  // count once the point is erased.
  const auto point = digits.find('.');
  digits.erase(point, 1);
  return {digits, point};
}

// Rounds on the digit text alone, with no floating-point step that could add an error of its own.
// For 99.96 to one decimal the digits start "9996" with whole 2: "999" is kept, the next digit 6
// rounds it up, the carry gives "1000", and the text is "100.0".
std::string roundedFrom(const Expansion& exact, bool negative, int decimals) {
  const auto count = static_cast<std::size_t>(decimals);
  std::string digits = exact.digits.substr(0, exact.whole + count);
  // Looking at one digit is enough because the expansion is exact: 5 or more means the dropped
  // part is at least a half, and a tie goes up in magnitude. The index stays inside the string
  // because callers ask for at most 20 of the 1100 decimals.
  if (exact.digits[exact.whole + count] >= '5') {
    // Walks back over trailing nines, turning them to zeros, until i is just past the digit that
    // takes the carry, or 0 if there is none.
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      // All the kept digits were nines, so the number grows by one digit at the front. From here
      // exact.whole no longer matches the text, which is why the point is placed by counting from
      // the end.
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  // Tested after rounding, so that a small negative value which rounds to nothing is written
  // without a minus sign.
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string text = negative && !zero ? "-" : "";
  text += digits.substr(0, digits.size() - count);
  if (count > 0) text += "." + digits.substr(digits.size() - count);
  return text;
}

TEST(DisplayFormat, AgreesWithTheExactDecimalExpansion) {
  // The fixed seed repeats the same draws on every run of a build, so a failure can be reproduced.
  std::mt19937_64 random(20261218);
  // Fixed values at the edges: exact ties such as 0.125, decimals stored near a tie such as 1.005,
  // numbers around 2^52 and 2^53 where the fraction bits run out, large powers of ten, and the
  // largest finite, smallest subnormal and smallest normal doubles.
  std::vector<double> values = {0.5,
                                0.05,
                                0.005,
                                1.005,
                                9.995,
                                0.125,
                                2.675,
                                1e15 + 0.5,
                                4503599627370495.5,
                                9007199254740993.0,
                                1e17,
                                1e18,
                                1e19,
                                1e21,
                                1.7976931348623157e308,
                                4.9e-324,
                                2.2250738585072014e-308};
  for (int i = 0; i < 5000; ++i) {
    // Any bit pattern; a whole number of units to millionths and one more half; any scale.
    const std::uint64_t bits = random();
    double value = 0;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules. The result may
    // be NaN or infinite, and the loop below skips those.
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
    const double scale = std::pow(10.0, static_cast<double>(random() % 7));
    // Builds values on or very near a rounding tie. With 12 drawn and a scale of 10 this is 12.5 /
    // 10 = 1.25, an exact half at one decimal; most other quotients are stored a little to one
    // side of the half.
    values.push_back((static_cast<double>(random() % 2000000) + 0.5) / scale);
    // The shift leaves 53 bits, which a double holds exactly, and ldexp then scales by a power of
    // two from -150 to 49.
    values.push_back(
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 150));
  }
  for (const double value : values) {
    if (!std::isfinite(value)) continue;
    const Expansion exact = exactExpansion(std::fabs(value));
    // 0 to 20 decimals in both signs makes 42 checks for one value, all from a single expansion,
    // since the sign matters only when the text is put together.
    for (int decimals = 0; decimals <= 20; ++decimals) {
      for (const bool negative : {false, true}) {
        const double given = negative ? -std::fabs(value) : std::fabs(value);
        // ASSERT ends the test at the first mismatch, and hexfloat prints the exact stored value
        // so that it can be tried again alone.
        ASSERT_EQ(formatDisplayFixed(given, decimals), roundedFrom(exact, negative, decimals))
            << std::hexfloat << given << " to " << decimals;
      }
    }
  }
}

// The salt rows at altitude 0 fit 10 m of water per bar over 1 bar at the surface: 1.4 / 0.32 =
// 4.375 bar, less 1 is 3.375, which gives 33.75 m, shown as 33.8. A limit already passed at the
// surface is still a valid result with a negative depth: 0.5 / 1.00 gives -5.0.
TEST(ModCalculator, DepthInTheEnvironmentsWaterColumn) {
  struct Case {
    double o2, ppo2;
    Environment environment;
    const char* meters;
    const char* feet;  // nullptr: not checked
  };
  const std::vector<Case> cases = {
      {32, 1.4, kSea, "33.8", "110.7"},      {32, 1.4, kFresh, "34.6", nullptr},
      {32, 1.4, kSalt2000, "35.8", nullptr}, {21, 1.4, kSea, "56.7", nullptr},
      {100, 0.5, kSea, "-5.0", "-16.4"},
  };
  for (const Case& c : cases) {
    const DepthFigure mod = calculateMod(c.o2, c.ppo2, c.environment);
    ASSERT_TRUE(mod.isValid);
    EXPECT_EQ(mod.metersText, c.meters) << c.o2 << " at " << c.ppo2;
    if (c.feet) {
      EXPECT_EQ(mod.feetText, c.feet);
    }
  }
  // Oxygen of 0 or above 100, a zero pressure limit and NaN in either place must all give an
  // invalid result with empty text, so no stale or meaningless depth can be shown.
  for (auto [o2, ppo2] : std::vector<std::pair<double, double>>{
           {0, 1.4}, {101, 1.4}, {32, 0}, {kNaN, 1.4}, {32, kNaN}}) {
    EXPECT_FALSE(calculateMod(o2, ppo2, kSea).isValid) << o2 << " " << ppo2;
    EXPECT_EQ(calculateMod(o2, ppo2, kSea).metersText, "");
  }
}

// At 30 m the pressure is 4 bar and 1.4 / 4 gives 35.0. At the surface the quotient would be 140
// %, so the result is held at 100. The label rounds to a whole percent: 100 feet gives 34.6 as
// text but "EAN 35".
TEST(BestMixCalculator, PercentageAndLabel) {
  struct Case {
    double depth;
    const char* unit;
    const char* text;
    const char* label;
    const char* labelText;
  };
  const std::vector<Case> cases = {
      {30, "meters", "35.0", "ean", "EAN 35"},  {40, "meters", "28.0", "ean", "EAN 28"},
      {56, "meters", "21.2", "air", "AIR"},     {70, "meters", "17.5", "hypoxic", "Hypoxic Mix"},
      {0, "meters", "100.0", "ean", "EAN 100"}, {100, "feet", "34.6", "ean", "EAN 35"},
  };
  for (const Case& c : cases) {
    const BestMixResult mix = calculateBestMix(c.depth, c.unit, 1.4, kSea);
    ASSERT_TRUE(mix.isValid);
    EXPECT_EQ(mix.percentText, c.text) << c.depth;
    EXPECT_EQ(mix.label, c.label) << c.depth;
    EXPECT_EQ(mix.labelText, c.labelText) << c.depth;
  }
  EXPECT_FALSE(calculateBestMix(-1, "meters", 1.4, kSea).isValid);
  EXPECT_FALSE(calculateBestMix(30, "meters", 0, kSea).isValid);
}

// At 30 m on 32 % oxygen, 40 * 0.68 / 0.79 - 10 gives 24.4 m. 21 % gives the depth itself, and 20
// % is refused.
TEST(EadEndCalculator, EquivalentDepths) {
  const DepthFigure ead = calculateEad(30, "meters", 32, kSea);
  EXPECT_EQ(ead.metersText, "24.4");
  EXPECT_EQ(ead.feetText, "80.2");
  EXPECT_EQ(calculateEad(30, "meters", 21, kSea).metersText, "30.0");
  EXPECT_FALSE(calculateEad(30, "meters", 20, kSea).isValid);

  struct Case {
    double depth, o2, he;
    // When true, everything but helium counts: 70 * 0.55 - 10 = 28.5. When false, nitrogen alone
    // counts, measured against air: 70 * 0.37 / 0.79 - 10 = 22.8.
    bool oxygenNarcotic;
    Environment environment;
    const char* meters;
  };
  const std::vector<Case> cases = {
      {60, 18, 45, true, kSea, "28.5"},      {60, 18, 45, false, kSea, "22.8"},
      {60, 18, 45, true, kSalt2000, "29.4"}, {40, 32, 0, true, kSea, "40.0"},
      {40, 32, kNaN, true, kSea, "40.0"},  // unparsable helium counts as 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        calculateEnd(c.depth, "meters", c.o2, c.he, c.oxygenNarcotic, c.environment).metersText,
        c.meters)
        << c.depth << " " << c.o2 << "/" << c.he;
  }
  // Oxygen and helium together pass 100 % here, and the next line has no oxygen at all; both are
  // refused.
  EXPECT_FALSE(calculateEnd(60, "meters", 30, 80, true, kSea).isValid);
  EXPECT_FALSE(calculateEnd(60, "meters", 0, 0, true, kSea).isValid);
}

TEST(SacCalculator, RateCubicFeetAndBand) {
  struct Case {
    SacInput input;
    const char* liters;
    const char* cubicFeet;  // nullptr: not checked
    const char* band;       // nullptr: not checked
  };
  // Leaves the unit fields at their defaults, which the expected figures show to be liters, bar
  // and meters: 12 * 150 / 45 minutes / 3 bar = 13.3. The unit variants below change those fields
  // afterwards.
  auto input = [](double volume, double start, double end, double depth, double time,
                  Environment environment = {"salt", 0}) {
    SacInput in;
    in.tankVolume = volume;
    in.startPressure = start;
    in.endPressure = end;
    in.averageDepth = depth;
    in.diveTime = time;
    in.environment = environment;
    return in;
  };
  // Mixes units on purpose of the case: the volume stays in liters while pressure and depth are
  // imperial. 2500 psi is about 172.4 bar, so 11.1 liters give 1913 liters of gas, and over 40
  // minutes at 3.01 bar that is 15.9.
  SacInput imperial = input(11.1, 3000, 500, 66, 40);
  imperial.pressureUnit = "psi";
  imperial.depthUnit = "feet";
  SacInput cubicFeet = input(80, 3000, 500, 60, 45);
  cubicFeet.volumeUnit = "cuft";
  cubicFeet.pressureUnit = "psi";
  cubicFeet.depthUnit = "feet";
  const std::vector<Case> cases = {
      {input(12, 200, 50, 20, 45), "13.3", "0.47", "good"},
      {input(12, 200, 50, 20, 45, kFresh1000), "14.1", nullptr, nullptr},
      {input(12, 200, 50, 20, 50), "12.0", nullptr, "excellent"},
      {input(15, 220, 70, 25, 50), "12.9", nullptr, "good"},
      {imperial, "15.9", nullptr, nullptr},
      {cubicFeet, "3067.5", "108.33", "high"},
  };
  for (const Case& c : cases) {
    const SacResult sac = calculateSac(c.input);
    ASSERT_TRUE(sac.isValid);
    EXPECT_EQ(sac.litersPerMinText, c.liters);
    if (c.cubicFeet) {
      EXPECT_EQ(sac.cubicFeetPerMinText, c.cubicFeet);
    }
    if (c.band) {
      EXPECT_EQ(sac.band, c.band);
    }
  }
  EXPECT_EQ(calculateSac(input(12, 200, 50, 20, 45)).bandText, "Good - Average recreational diver");
  // In turn: no gas used, no time, a negative depth and an unreadable volume.
  for (const SacInput& bad : {input(12, 200, 200, 20, 45), input(12, 200, 50, 20, 0),
                              input(12, 200, 50, -1, 45), input(kNaN, 200, 50, 20, 45)}) {
    EXPECT_FALSE(calculateSac(bad).isValid);
  }
}

TEST(RockBottomCalculator, ReserveTurnPressureAndAscentTime) {
  auto input = [](double depth, double factor, bool share, bool stop) {
    RockBottomInput in;
    in.maxDepth = depth;
    in.tankVolume = 12;
    in.sacRate = 20;
    in.shareAir = share;
    in.stressFactor = factor;
    in.ascentRate = 9;
    in.safetyStop = stop;
    in.stopDepth = 5;
    in.stopDuration = 3;
    return in;
  };
  RockBottomInput imperial = input(100, 2.5, true, true);
  imperial.depthUnit = "feet";
  imperial.ascentRate = 30;
  imperial.ascentRateUnit = "fpm";
  imperial.stopDepth = 15;
  RockBottomInput altitude = input(30, 2.5, true, true);
  altitude.environment = {"fresh", 2000};
  RockBottomInput deepStop = input(30, 2.5, true, true);
  // A stop deeper than the dive is left out of the sum, as is one with an empty depth: both give
  // the same figures as the row with the stop switched off.
  deepStop.stopDepth = 40;
  RockBottomInput emptyStop = input(30, 2.5, true, true);
  emptyStop.stopDepth.reset();

  struct Case {
    RockBottomInput input;
    // These are rounded up, so the reserve is not understated: 833.3 / 12 = 69.4 bar is expected
    // as 70.
    int liters, bar, psi;  // psi < 0: not checked
    const char* time;      // nullptr: not checked
  };
  const std::vector<Case> cases = {
      {input(30, 2.5, true, true), 1284, 107, 1552, "6.3"},
      {input(30, 2, true, true), 1027, 86, 1241, nullptr},
      {input(30, 2.5, true, false), 834, 70, 1008, "3.3"},
      {input(30, 2.5, false, false), 167, 14, 202, "3.3"},
      {input(30, 7, false, false), 167, 14, 202, "3.3"},  // the factor has no effect alone
      {imperial, 1279, 107, 1546, "6.3"},
      {altitude, 1135, 95, -1, nullptr},
      {deepStop, 834, 70, 1008, "3.3"},
      {emptyStop, 834, 70, 1008, "3.3"},
  };
  for (const Case& c : cases) {
    const RockBottomResult rb = calculateRockBottom(c.input);
    ASSERT_TRUE(rb.isValid);
    EXPECT_EQ(rb.gasLitersRounded, c.liters);
    EXPECT_EQ(rb.turnPressureBarRounded, c.bar);
    if (c.psi >= 0) {
      EXPECT_EQ(rb.turnPressurePsiRounded, c.psi);
    }
    if (c.time) {
      EXPECT_EQ(rb.ascentTimeText, c.time);
    }
  }
  RockBottomInput noDepth = input(0, 2.5, true, true);
  RockBottomInput noRate = input(30, 2.5, true, true);
  noRate.ascentRate = kNaN;
  RockBottomInput noVolume = input(30, 2.5, true, true);
  noVolume.tankVolume = kNaN;
  for (const RockBottomInput& bad : {noDepth, noRate, noVolume}) {
    EXPECT_FALSE(calculateRockBottom(bad).isValid);
  }
}

TEST(NitroxBlend, StepsAndErrorCodes) {
  struct Case {
    double pc, oc, pt, ot;
    const char* error;  // "" for a valid blend
    double o2, after, air;
  };
  const std::vector<Case> cases = {
      {0, 21, 200, 32, "", 27.8, 27.8, 172.2},
      {50, 32, 200, 32, "", 20.9, 70.9, 129.1},
      {0, 21, 200, 100, "", 200, 200, 0},
      {150, 50, 200, 32, "cannotAchieveWithCurrentGas", 0, 150, 0},
      {50, 21, 200, 100, "targetO2TooHighForAirTop", 0, 50, 0},
      {100, 21, 100, 32, "targetPressureTooLow", 0, 100, 0},
      {0, 21, 200, 18, "targetO2TooLow", 0, 0, 0},
      {0, 21, 200, 101, "targetO2TooHigh", 0, 0, 0},
      {0, kNaN, 200, 32, "invalidParameters", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const NitroxBlendResult blend = computeNitroxBlend(c.pc, c.oc, c.pt, c.ot);
    EXPECT_EQ(blend.isValid, std::string(c.error).empty()) << c.pc << "/" << c.oc;
    EXPECT_EQ(blend.error, c.error);
    EXPECT_DOUBLE_EQ(blend.o2ToAdd, c.o2);
    EXPECT_DOUBLE_EQ(blend.pressureAfterO2, c.after);
    EXPECT_DOUBLE_EQ(blend.airToAdd, c.air);
    // A refused blend leaves the tank as it was: the final pressure is the current one and nothing
    // is added.
    EXPECT_DOUBLE_EQ(blend.finalPressure, blend.isValid ? c.pt : c.pc);
  }
}

// Oxygen goes in first, then helium, then air. For the first row helium is 200 * 0.35 = 70, and
// oxygen is (42 - 0.21 * 130) / 0.79 = 18.6, because the 130 bar that is not helium would bring
// 27.3 of oxygen if it were all air.
TEST(TrimixBlend, StepsAndErrorCodes) {
  struct Case {
    double pc, oc, hc, pt, ot, ht;
    const char* error;
    double o2, afterO2, he, afterHe, air;
  };
  const std::vector<Case> cases = {
      {0, 21, 0, 200, 21, 35, "", 18.6, 18.6, 70, 88.6, 111.4},
      {50, 18, 45, 200, 18, 45, "", 12.2, 62.2, 67.5, 129.7, 70.3},
      {0, 21, 0, 200, 10, 70, "", 9.4, 9.4, 140, 149.4, 50.6},
      {0, 21, 0, 200, 50, 60, "gasPercentageExceeds100", 0, 0, 0, 0, 0},
      {100, 10, 70, 200, 21, 30, "cannotAchieveHe", 0, 100, 0, 100, 0},
      {100, 21, 0, 200, 50, 50, "cannotTopWithAir", 0, 100, 0, 100, 0},
      {200, 21, 0, 200, 21, 35, "targetPressureTooLow", 0, 200, 0, 200, 0},
      {100, 100, 0, 200, 21, 0, "cannotAchieveO2", 0, 100, 0, 100, 0},
  };
  for (const Case& c : cases) {
    const TrimixBlendResult blend = computeTrimixBlend(c.pc, c.oc, c.hc, c.pt, c.ot, c.ht);
    EXPECT_EQ(blend.error, c.error) << c.pc << " " << c.ot << "/" << c.ht;
    EXPECT_EQ(blend.isValid, std::string(c.error).empty());
    EXPECT_DOUBLE_EQ(blend.o2ToAdd, c.o2);
    EXPECT_DOUBLE_EQ(blend.pressureAfterO2, c.afterO2);
    EXPECT_DOUBLE_EQ(blend.heToAdd, c.he);
    EXPECT_DOUBLE_EQ(blend.pressureAfterHe, c.afterHe);
    EXPECT_DOUBLE_EQ(blend.airToAdd, c.air);
  }
  EXPECT_EQ(blendErrorMessage("cannotAchieveHe"),
            "Cannot achieve target He - current He is too high");
  // An unknown code falls back to a general message.
  EXPECT_EQ(blendErrorMessage("somethingElse"), "Invalid parameters");
}

// Liters to cubic feet is shown with four decimals, the other rows with two. -40 is the same in
// both temperature scales, so it checks the offset and the factor together in both directions.
TEST(UnitConversions, EveryCardBothWays) {
  struct Case {
    const char* quantity;
    const char* direction;
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"depth", "toImperial", 30, "98.43"},         {"depth", "toMetric", 100, "30.48"},
      {"temperature", "toImperial", 20, "68.00"},   {"temperature", "toMetric", 0, "-17.78"},
      {"temperature", "toImperial", -40, "-40.00"}, {"temperature", "toMetric", -40, "-40.00"},
      {"pressure", "toImperial", 200, "2900.76"},   {"pressure", "toMetric", 3000, "206.84"},
      {"volume", "toImperial", 12, "0.4238"},       {"volume", "toMetric", 80, "2265.35"},
      {"weight", "toImperial", 10, "22.05"},        {"speed", "toImperial", 9, "29.53"},
  };
  for (const Case& c : cases) {
    const UnitConversion conversion = convertUnit(c.quantity, c.direction, c.value);
    EXPECT_TRUE(conversion.isValid);
    EXPECT_EQ(conversion.text, c.text) << c.quantity << " " << c.direction << " " << c.value;
  }
  // An unknown quantity, an unknown direction and NaN are each reported as invalid.
  EXPECT_FALSE(convertUnit("length", "toImperial", 1).isValid);
  EXPECT_FALSE(convertUnit("depth", "sideways", 1).isValid);
  EXPECT_FALSE(convertUnit("depth", "toImperial", kNaN).isValid);
}

}  // namespace
}  // namespace vodozor
