// Gas mixes: factory, names, operating depths, figures, safety check, deco gas choice, colours.
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>

#include "vodozor/gas.hpp"

namespace vodozor {
namespace {

// Builds a mix flagged as deco gas and not as bottom gas, with a 1.6 limit. That limit fixes the
// depths in the selection test: 22 m for 50 % oxygen and 6 m for pure oxygen.
GasMix deco(double o2, double he = 0) { return createGasMix(o2, he, false, true, 1.6); }

TEST(MaxOperatingDepth, FloorsWithoutTolerance) {
  struct Case {
    double o2, maxPpo2;
    int expected;
  };
  // The depth is (limit / oxygen fraction − 1) × 10, cut down to whole metres: 1.4 / 0.32 = 4.375
  // bar gives 33.75 and so 33. A result that falls just short of a whole number in floating point
  // loses that metre, so 40 % at 1.4 gives 24 although the exact answer is 25.
  const Case cases[] = {
      {21, 1.4, 56}, {32, 1.4, 33}, {32, 1.6, 40},
      {50, 1.6, 22}, {100, 1.6, 6}, {40, 1.4, 24},  // raw 24.999999999999996
      {100, 1.4, 3},                                // raw 3.999999999999999
      {28, 1.4, 39},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maxOperatingDepth(c.o2, c.maxPpo2), c.expected) << c.o2 << " at " << c.maxPpo2;
    // The depth stored in the mix must agree with the free function for the same limit.
    EXPECT_EQ(createGasMix(c.o2, 0, true, false, c.maxPpo2).mod, c.expected);
  }
}

TEST(MaxOperatingDepth, SaturatesForNonsense) {
  // Without oxygen the limit is not reached at any depth, and equally no depth gives enough to
  // breathe, so both functions answer with the largest int.
  EXPECT_EQ(maxOperatingDepth(0), std::numeric_limits<int>::max());
  EXPECT_EQ(maxOperatingDepth(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(minimumOperatingDepth(0), std::numeric_limits<int>::max());
}

TEST(MinimumOperatingDepth, CeilsWithoutTolerance) {
  // The depth is where the oxygen pressure reaches 0.18 bar, taken up to the next whole metre and
  // not below 0. For 10 %, 0.18 / 0.10 = 1.8 bar or 8 m; for 16 %, 1.125 bar is 1.25 m, so 2.
  const std::pair<double, int> cases[] = {{10, 8}, {12, 5}, {15, 2}, {16, 2},
                                          {17, 1}, {18, 0}, {21, 0}, {100, 0}};
  for (const auto& [o2, expected] : cases) {
    EXPECT_EQ(createGasMix(o2, 0, true, false).minDepth, expected) << o2;
    EXPECT_EQ(minimumOperatingDepth(o2), expected) << o2;
  }
}

TEST(GasMixName, FollowsTheNamingRule) {
  // Helium decides first: with it the name is Tx, even for 21/79, which holds no nitrogen. Without
  // helium, 21 and 100 have names of their own, and 99 is still written as EAN99. Fractions appear
  // in their shortest form.
  const struct {
    double o2, he;
    const char* name;
  } cases[] = {{21, 0, "Air"},      {100, 0, "Oxygen"},   {99, 0, "EAN99"},
               {32, 0, "EAN32"},    {32.5, 0, "EAN32.5"}, {21, 35, "Tx21/35"},
               {18, 45, "Tx18/45"}, {21, 79, "Tx21/79"},  {10.5, 50.25, "Tx10.5/50.25"}};
  for (const auto& c : cases) EXPECT_EQ(gasMixName(c.o2, c.he), c.name);
}

TEST(CreateGasMix, FillsEveryField) {
  // No limit is passed here, so the expected depth also pins the default of 1.4: 1.4 / 0.18 = 7.78
  // bar, which is 67.8 m, cut to 67. Nitrogen is the rest, 100 − 18 − 45 = 37.
  const GasMix gas = createGasMix(18, 45, true, false);
  EXPECT_EQ(gas.name, "Tx18/45");
  EXPECT_EQ(gas.n2, 37);
  EXPECT_TRUE(gas.isBottomGas);
  EXPECT_FALSE(gas.isDecoGas);
  EXPECT_EQ(gas.mod, 67);
  EXPECT_EQ(gas.minDepth, 0);
  // The 4 opening the third group is the UUID version, and 8, 9, a or b opening the fourth is the
  // variant.
  const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(std::regex_match(gas.id, v4)) << gas.id;
}

TEST(RandomUuid, IsVersion4AndUnique) {
  std::set<std::string> seen;
  // A set drops duplicates, so a size of 200 afterwards means that no id came twice.
  for (int i = 0; i < 200; ++i) seen.insert(randomUuid());
  EXPECT_EQ(seen.size(), 200u);
}

TEST(GasFigures, MatchKnownValues) {
  const GasMix air = createGasMix(21, 0, true, false);
  const GasMix ean32 = createGasMix(32, 0, true, false);
  const GasMix ean50 = createGasMix(50, 0, false, true);
  const GasMix tx2135 = createGasMix(21, 35, true, false);
  const GasMix tx1845 = createGasMix(18, 45, true, false);
  EXPECT_DOUBLE_EQ(partialPressureO2(21, 40), 1.05);
  EXPECT_DOUBLE_EQ(partialPressureO2(32, 33), 1.376);
  EXPECT_DOUBLE_EQ(partialPressureO2(32, 34), 1.408);
  // The narcotic depth counts nitrogen against the 0.79 in air and is rounded to the nearest
  // metre. EAN32 at 30 m: 40 × 0.68 / 0.79 − 10 = 24.4, so 24. Shallow rich mixes may go negative:
  // EAN50 at 3 m gives −1.77, so −2, with no clamping. The gas member is a reference, so each mix
  // must be a named local that outlives the array.
  const struct {
    const GasMix& gas;
    double depth;
    int end;
  } ends[] = {{ean32, 30, 24}, {tx2135, 60, 29}, {air, 40, 40}, {ean50, 3, -2}};
  for (const auto& c : ends) EXPECT_EQ(equivalentNarcoticDepth(c.depth, c.gas), c.end) << c.depth;
  // Density grows with absolute pressure: air counts 1.28838 per bar, so 5 bar at 40 m gives
  // 6.4419 and 4 bar at 30 m gives 5.15352.
  EXPECT_NEAR(gasDensity(air, 40), 6.4419, 1e-9);
  EXPECT_GT(gasDensity(air, 40), kDangerousGasDensity);
  EXPECT_NEAR(gasDensity(air, 30), 5.15352, 1e-9);
  EXPECT_LT(gasDensity(air, 30), kElevatedGasDensity);
  EXPECT_NEAR(gasDensity(tx1845, 60), 5.60448, 1e-9);
}

TEST(CheckGasSafety, FlagsAndWordings) {
  // The hyperoxic flag follows the limit passed in, while the danger line follows a fixed 1.6.
  // That is why 50 % at 23 m with a limit of 2.0 carries a warning and still counts as safe. At
  // 1.4, EAN32 changes between 33 m (4.3 × 0.32 = 1.376) and 34 m (1.408).
  const struct {
    double o2, depth, maxPpo2;
    bool safe, hypoxic, hyperoxic;
    std::vector<std::string> warnings;
  } cases[] = {
      {100,
       20,
       1.4,
       false,
       false,
       true,
       {"Oxygen toxicity risk: PPO2 = 3.00 bar (> 1.4)",
        "DANGER: PPO2 = 3.00 bar exceeds safe limits!"}},
      {32, 33, 1.4, true, false, false, {}},
      {32, 34, 1.4, false, false, true, {"Oxygen toxicity risk: PPO2 = 1.41 bar (> 1.4)"}},
      {10, 0, 1.4, false, true, false, {"Hypoxia risk: PPO2 = 0.10 bar (< 0.18)"}},
      // Above 1.6 the danger line appears whatever the limit.
      {50, 23, 2.0, true, false, false, {"DANGER: PPO2 = 1.65 bar exceeds safe limits!"}},
  };
  for (const auto& c : cases) {
    const GasSafety safety = checkGasSafety(createGasMix(c.o2, 0, true, false), c.depth, c.maxPpo2);
    EXPECT_EQ(safety.isSafe, c.safe) << c.o2 << "@" << c.depth;
    EXPECT_EQ(safety.isHypoxic, c.hypoxic);
    EXPECT_EQ(safety.isHyperoxic, c.hyperoxic);
    // The vectors are compared whole, so the order of the warnings matters as well as their
    // wording.
    EXPECT_EQ(safety.warnings, c.warnings);
  }
}

TEST(SelectDecoGas, RichestUsableDecoGas) {
  const GasMix ean50 = deco(50);
  const GasMix oxygen = deco(100);
  const std::vector<GasMix> gases = {createGasMix(21, 0, true, false), ean50, oxygen};
  // At 21 m oxygen is too deep for its 6 m limit, which leaves EAN50 with its 22 m. At 6 m both
  // are usable and the richer one wins. At 25 m neither is, and the result is an empty optional.
  EXPECT_EQ(selectDecoGas(gases, 21)->id, ean50.id);
  EXPECT_EQ(selectDecoGas(gases, 6)->id, oxygen.id);
  EXPECT_FALSE(selectDecoGas(gases, 25).has_value());
  // Bottom gases are never chosen, however rich.
  EXPECT_FALSE(selectDecoGas({createGasMix(100, 0, true, false)}, 3).has_value());
  // Equal oxygen keeps the given order.
  const GasMix first = deco(50);
  const GasMix second = deco(50);
  // Both mixes have the same content and name, so the random id is what tells which one was
  // chosen.
  EXPECT_EQ(selectDecoGas({first, second}, 9)->id, first.id);
  EXPECT_EQ(selectDecoGas({second, first}, 9)->id, second.id);
  // A hypoxic deco gas is refused above its minimum depth.
  const GasMix hypoxic = deco(10, 70);
  // 10 % oxygen gives 0.15 bar at 5 m, below the 0.18 needed, and exactly enough at its minimum
  // depth of 8 m.
  EXPECT_FALSE(selectDecoGas({hypoxic}, 5).has_value());
  EXPECT_EQ(selectDecoGas({hypoxic}, 8)->id, hypoxic.id);
}

TEST(GasColorTest, FirstMatchingRule) {
  // Replaces the generated name after the mix is made, so that names createGasMix would not
  // produce, such as "Deco O2" or a lower-case "ean36", can be tried against the colour rules.
  const auto named = [](std::string name, double o2, double he) {
    GasMix gas = createGasMix(o2, he, true, false);
    gas.name = std::move(name);
    return gas;
  };
  const struct {
    GasMix gas;
    const char* colorClass;
    const char* color;
  } cases[] = {
      {named("Air", 21, 0), "air", "#5a7091"},
      {named("EAN80", 80, 0), "ean80", "#8a6050"},
      {named("EAN50", 50, 0), "ean50", "#8a7a4a"},
      {named("ean36", 36, 0), "ean36", "#487872"},
      {named("EAN32", 32, 0), "ean32", "#4a7a5c"},
      {named("Oxygen", 100, 0), "oxygen", "#8a5555"},
      {named("Deco O2", 100, 0), "oxygen", "#8a5555"},
      {named("Tx21/35", 21, 35), "trimix", "#6a6090"},
      {named("Bottom", 30, 0), "default", "#606080"},
  };
  for (const auto& c : cases) {
    const GasColor color = gasColor(c.gas);
    EXPECT_EQ(color.colorClass, c.colorClass) << c.gas.name;
    EXPECT_EQ(color.color, c.color) << c.gas.name;
  }
}

TEST(GasPresets, FixedList) {
  const auto& presets = gasPresets();
  // An ASSERT is needed here, because the lines below index the list and must not run on a shorter
  // one.
  ASSERT_EQ(presets.size(), 8u);
  EXPECT_EQ(presets.front().name, "Air");
  EXPECT_EQ(presets[6].name, "Heliox 21/79");
  // A preset keeps its own title: the same fractions put through gasMixName would be called
  // Tx21/79, not Heliox.
  EXPECT_EQ(gasMixName(presets[6].o2, presets[6].he), "Tx21/79");
  EXPECT_EQ(presets.back().o2, 10);
  EXPECT_EQ(presets.back().he, 90);
}

}  // namespace
}  // namespace vodozor
