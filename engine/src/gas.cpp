/*
 * Names gas mixes and works out their depth limits, oxygen pressure, narcotic depth and density,
 * with the shares of a mix held in percent. The limits and the oxygen pressure rest on one
 * convention, 1 bar at the surface and 10 metres per bar, so they agree with each other.
 * createGasMix stores the depth limits in the mix; selectDecoGas uses the stored minimum depth but
 * works out the maximum again for the oxygen limit it is given.
 */
#include "vodozor/gas.hpp"

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <random>

#include "vodozor/numeric.hpp"

namespace vodozor {

namespace {

constexpr double kOxygenDensity = 1.429;    // g/L at 1 bar
constexpr double kNitrogenDensity = 1.251;  // g/L at 1 bar
constexpr double kHeliumDensity = 0.179;    // g/L at 1 bar
constexpr double kAirNitrogenPercentFraction = 0.79;

// Ambient pressure of the gas-figure convention: a 1.0 bar surface and 10 metres per bar.
double gasFigureAmbient(double depth) { return 1 + depth * 0.1; }

std::string lowerCase(std::string text) {
  // tolower is undefined for negative values, so each character passes through unsigned char
  // first.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Bytes for new ids from a per-thread generator seeded once from the system's random source.
// Drawing every id from that source is slow, above all in WebAssembly, where each byte is a call
// into JavaScript; ids must be unique, not secret.
void randomBytes(std::uint8_t* out, std::size_t count) {
  thread_local std::mt19937_64 generator = [] {
    std::array<std::uint32_t, 8> seed{};
    // If the system call fails, the seed is filled from std::random_device instead.
    if (getentropy(seed.data(), sizeof seed) != 0) {
      std::random_device source;
      for (auto& word : seed) word = source();
    }
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
  }();
  // Each 64-bit word yields eight bytes, lowest first. The inner test against count stops the last
  // word early when count is not a multiple of 8.
  for (std::size_t i = 0; i < count; i += 8) {
    const std::uint64_t word = generator();
    for (std::size_t j = 0; j < 8 && i + j < count; ++j) {
      out[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
  }
}

}  // namespace

std::string randomUuid() {
  std::array<std::uint8_t, 16> bytes{};
  randomBytes(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

GasMix createGasMix(double o2, double he, bool isBottomGas, bool isDecoGas, double maxPpo2) {
  GasMix gas;
  gas.id = randomUuid();
  gas.name = gasMixName(o2, he);
  gas.o2 = o2;
  gas.he = he;
  // Nitrogen is whatever remains. Shares are not checked, so o2 and he together above 100 give a
  // negative value.
  gas.n2 = 100 - o2 - he;
  gas.isBottomGas = isBottomGas;
  gas.isDecoGas = isDecoGas;
  gas.mod = maxOperatingDepth(o2, maxPpo2);
  // Mixes with 18 percent oxygen or more get 0 without any calculation.
  gas.minDepth = o2 < 18 ? minimumOperatingDepth(o2) : 0;
  return gas;
}

// The comparisons are exact: 21 gives "Air", but 21.5 gives "EAN21.5". Any helium other than 0
// leads to the "Tx" form, such as "Tx18/45".
std::string gasMixName(double o2, double he) {
  if (he == 0) {
    if (o2 == 21) return "Air";
    if (o2 == 100) return "Oxygen";
    return "EAN" + formatShortest(o2);
  }
  return "Tx" + formatShortest(o2) + "/" + formatShortest(he);
}

// Rounds down so that the limit is not exceeded: 32 percent at 1.4 bar gives 33.75 metres and
// returns 33.
int maxOperatingDepth(double o2, double maxPpo2) {
  const double fraction = o2 / 100;
  return saturatingInt(std::floor((maxPpo2 / fraction - 1) * 10));
}

// Rounds up, towards more oxygen pressure: 14 percent at a minimum of 0.18 bar gives 2.86 metres
// and returns 3.
int minimumOperatingDepth(double o2, double minPpo2) {
  const double fraction = o2 / 100;
  // A gas breathable at the surface needs no minimum depth: never below 0.
  return std::max(0, saturatingInt(std::ceil((minPpo2 / fraction - 1) * 10)));
}

double partialPressureO2(double o2, double depth) { return (o2 / 100) * gasFigureAmbient(depth); }

// Adding head turns the depth into absolute pressure in metres of water; that is scaled by the
// nitrogen share relative to air and turned back. At 30 metres with a head of 10, a fraction of
// 0.395 is half of air's: 40 x 0.5 - 10 = 10 metres. The share is a fraction here, not a
// percentage.
double endNitrogenNarcotic(double depth, double nitrogenFraction, double head) {
  return (depth + head) * (nitrogenFraction / kAirNitrogenPercentFraction) - head;
}

double endOxygenNarcotic(double depth, double heliumFraction, double head) {
  return (depth + head) * (1 - heliumFraction) - head;
}

int equivalentNarcoticDepth(double depth, const GasMix& gas) {
  return saturatingInt(roundHalfUp(endNitrogenNarcotic(depth, gas.n2 / 100)));
}

// Sums the densities at 1 bar by share and scales them with pressure: air has 1.288 g/L, and at 30
// metres, 4 bar, about 5.15.
double gasDensity(const GasMix& gas, double depth) {
  return ((gas.o2 / 100) * kOxygenDensity + (gas.n2 / 100) * kNitrogenDensity +
          (gas.he / 100) * kHeliumDensity) *
         gasFigureAmbient(depth);
}

// Both limits are strict, so a pressure exactly on either one is still within range.
GasSafety checkGasSafety(const GasMix& gas, double depth, double maxPpo2) {
  GasSafety safety;
  safety.ppo2 = partialPressureO2(gas.o2, depth);
  safety.isHypoxic = safety.ppo2 < kMinSafePpo2;
  safety.isHyperoxic = safety.ppo2 > maxPpo2;
  safety.isSafe = !safety.isHypoxic && !safety.isHyperoxic;
  // Worded only when there is something to say (a valid plan checks every gas).
  if (!safety.isHypoxic && !safety.isHyperoxic && !(safety.ppo2 > kDangerPpo2)) return safety;
  const std::string ppo2Text = formatMessageFixed(safety.ppo2, 2);
  if (safety.isHypoxic) {
    safety.warnings.push_back("Hypoxia risk: PPO2 = " + ppo2Text + " bar (< 0.18)");
  }
  if (safety.isHyperoxic) {
    safety.warnings.push_back("Oxygen toxicity risk: PPO2 = " + ppo2Text + " bar (> " +
                              formatShortest(maxPpo2) + ")");
  }
  // Tested apart from maxPpo2, so this text can follow the toxicity warning, or stand alone with
  // isSafe true when maxPpo2 is set above kDangerPpo2.
  if (safety.ppo2 > kDangerPpo2) {
    safety.warnings.push_back("DANGER: PPO2 = " + ppo2Text + " bar exceeds safe limits!");
  }
  return safety;
}

// Returns the deco gas richest in oxygen that can be breathed at this depth, or nothing if none
// can. At 21 metres and 1.6 bar, oxygen is passed over with its limit of 6 metres, and EAN50 with
// 22 is taken.
std::optional<GasMix> selectDecoGas(const std::vector<GasMix>& gases, double depth,
                                    double maxPpo2) {
  // The pointers refer into gases, which stays unchanged during the call; the chosen mix is copied
  // on return.
  std::vector<const GasMix*> candidates;
  for (const GasMix& gas : gases) {
    if (gas.isDecoGas) candidates.push_back(&gas);
  }
  // A stable sort keeps the caller's order among gases with equal oxygen.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const GasMix* a, const GasMix* b) { return a->o2 > b->o2; });
  for (const GasMix* gas : candidates) {
    if (maxOperatingDepth(gas->o2, maxPpo2) >= depth && gas->minDepth <= depth) return *gas;
  }
  return std::nullopt;
}

// The first match wins, so the nitrox thresholds must run from rich to lean: EAN40 fails 80 and 50
// and takes the "ean36" colour. Nitrox is recognised by a name beginning with "ean", in any case.
GasColor gasColor(const GasMix& gas) {
  const std::string name = lowerCase(gas.name);
  const bool nitrox = name.rfind("ean", 0) == 0;
  if (name == "air") return {"air", "#5a7091"};
  if (nitrox && gas.o2 >= 80) return {"ean80", "#8a6050"};
  if (nitrox && gas.o2 >= 50) return {"ean50", "#8a7a4a"};
  if (nitrox && gas.o2 >= 36) return {"ean36", "#487872"};
  if (nitrox) return {"ean32", "#4a7a5c"};
  if (name == "oxygen" || gas.o2 == 100) return {"oxygen", "#8a5555"};
  if (gas.he > 0) return {"trimix", "#6a6090"};
  return {"default", "#606080"};
}

const std::vector<GasPreset>& gasPresets() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<GasPreset> presets = {
      {"Air", 21, 0},      {"Tx21/35", 21, 35}, {"Tx18/45", 18, 45},      {"Tx15/55", 15, 55},
      {"Tx12/60", 12, 60}, {"Tx10/70", 10, 70}, {"Heliox 21/79", 21, 79}, {"Heliox 10/90", 10, 90},
  };
  return presets;
}

}  // namespace vodozor
