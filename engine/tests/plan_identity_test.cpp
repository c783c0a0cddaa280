// Byte identity of the planner's results over a few thousand generated dives: open circuit with
// and without decompression gases, trimix, several levels, successive dives, rebreather dives and
// their bailouts, odd and invalid settings, and the tissue-model calls the planners rest on. Each
// call goes through callFunction; the FNV-1a digest of every result (ok flag and JSON text)
// must equal the one recorded in identity/plan_digests.inc. A change of any result, down to the
// last digit of one number, fails the test and names the call.
//
// The dives come from a fixed pseudo-random sequence, so every run sends the same arguments.
// To record the digests anew (only after a deliberate change of results), run
//   VODOZOR_IDENTITY_WRITE=engine/tests/identity/plan_digests.inc
//   vodozor-engine-tests --gtest_filter='PlanIdentity.*'
// (the first line as the environment of the second)
// and review why the results changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vodozor/dispatch.hpp"

namespace vodozor {
namespace {

using nlohmann::json;

// Holds one entry per generated call, in the order the calls are made, and entries are matched by
// position alone. A call added in the middle shifts the entries of all later ones.
constexpr std::uint32_t kRecordedDigests[] = {
#include "identity/plan_digests.inc"
};

// SplitMix64: the same sequence on every platform and standard library.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  // Advances the state by a constant and mixes a copy of it; the mixing does not flow back into
  // state_. The arithmetic relies on unsigned 64-bit wrap-around, which the language defines.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A whole number in [low, high].
  int whole(int low, int high) {
    // Takes the remainder by the number of values and shifts it: whole(1, 100) gives 0 to 99, plus
    // 1. It needs low <= high, since a range of no values would mean a remainder by zero.
    return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // A number in [low, high] on a grid of 1/divisor.
  double grid(int low, int high, int divisor) {
    // Draws a whole number and divides afterwards: grid(8, 35, 2) draws 16 to 70 and gives 8, 8.5
    // and so on up to 35, both ends included.
    return static_cast<double>(whole(low * divisor, high * divisor)) / divisor;
  }
  bool chance(int percent) { return whole(1, 100) <= percent; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    // The result refers into the caller's list, which must not be empty. A braced list written in
    // the call lives only until the end of that statement, so the value has to be copied there and
    // not bound to a reference.
    return items[static_cast<std::size_t>(whole(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::uint64_t state_;
};

struct Call {
  std::string name;
  std::string arguments;
  std::uint32_t digest;
};

// FNV-1a over the ok flag and the text, folded to 32 bits to keep the recorded file small.
std::uint32_t digest(const CallResult& result) {
  // These are the standard 64-bit FNV offset basis and prime. Changing them, the leading ok byte
  // or the fold at the end changes the digests and calls for a new recording.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  };
  add(result.ok ? '1' : '0');
  for (const char c : result.json) add(static_cast<unsigned char>(c));
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

json gasJson(const std::string& id, double o2, double he, bool bottom, bool deco) {
  return {{"id", id}, {"o2", o2}, {"he", he}, {"isBottomGas", bottom}, {"isDecoGas", deco}};
}

json tankJson(const std::string& id, const json& gas, double volume, double pressure,
              double reserve) {
  return {{"id", id},
          {"gas", gas},
          {"volume", volume},
          {"startPressure", pressure},
          {"reservePressure", reserve}};
}

// Settings around the defaults, sometimes far from them, sometimes unusable.
json settingsJson(Sequence& random, bool odd) {
  // A field that is not drawn is left out of the object. Each chance uses up a number whether it
  // succeeds or not, and a success draws more, so adding, removing or reordering a line here
  // changes the dives generated after it.
  json s = json::object();
  if (random.chance(70)) {
    const int low = random.whole(10, 100);
    s["gfLow"] = low;
    // Usually drawn from gfLow upwards, e.g. 40 to 100 for a low of 40; one time in ten it ignores
    // gfLow and may end up below it.
    s["gfHigh"] = random.chance(90) ? random.whole(low, 100) : random.whole(10, 100);
  }
  if (random.chance(40)) s["sacRate"] = random.grid(8, 35, 2);
  if (random.chance(40)) s["decoSacRate"] = random.grid(8, 25, 2);
  if (random.chance(30)) s["descentSpeed"] = random.pick<double>({10, 15, 18, 20, 30});
  if (random.chance(30)) s["ascentSpeed"] = random.pick<double>({6, 9, 10, 12});
  if (random.chance(30)) s["ascentSpeedBetweenDecoStops"] = random.pick<double>({1, 3, 6, 9});
  if (random.chance(30)) s["lastStopDepth"] = random.pick<double>({3, 4.5, 6, 9});
  if (random.chance(25)) s["decoStopsDistance"] = random.pick<double>({1, 2, 3, 5, 6});
  if (random.chance(25)) s["gasSwitchDuration"] = random.pick<double>({0, 0.5, 1, 2, 3});
  if (random.chance(20)) s["decoPpo2"] = random.pick<double>({1.4, 1.5, 1.6});
  if (random.chance(30)) s["switchDecoGasOnMod"] = random.chance(50);
  if (random.chance(30)) s["switchDecoGasAtFirstStop"] = random.chance(50);
  if (random.chance(30)) s["roundStopsToMinutes"] = random.chance(50);
  if (random.chance(30)) s["descentIncludedInBottomTime"] = random.chance(50);
  if (random.chance(20)) s["emergencyAnalysisEnabled"] = random.chance(50);
  if (random.chance(20)) s["emergencyStressFactor"] = random.grid(1, 4, 2);
  if (odd) {
    const std::vector<std::string> fields{"gfLow",       "gfHigh",           "descentSpeed",
                                          "ascentSpeed", "lastStopDepth",    "decoStopsDistance",
                                          "sacRate",     "gasSwitchDuration"};
    // Overwrites one field, or adds it if it was not drawn. Since C++17 the right side of an
    // assignment is evaluated first, so the value is drawn before the field name; splitting this
    // into locals has to keep that order.
    s[random.pick(fields)] = random.pick<double>({0, -3, 0.01, 0.3, 150, 1e6});
  }
  return s;
}

json environmentJson(Sequence& random) {
  if (random.chance(60)) return json::object();
  return {{"waterType", random.chance(50) ? "salt" : "fresh"},
          {"altitude", random.pick<double>({0, 300, 1000, 2000, 3500})}};
}

// A bottom gas breathable at `depth` (ppO2 0.18 to 1.4), now and then one that is not.
json bottomGasJson(Sequence& random, const std::string& id, double depth) {
  const double ambient = depth / 10 + 1;
  if (random.chance(5)) return gasJson(id, random.whole(10, 40), 0, true, false);
  // Oxygen limits in percent. At 40 m ambient is 5 bar, so the richest mix is 140 / 5 = 28%, and
  // the leanest is 18 / 5, rounded up to 4 and then lifted to 10. The draw below stays within 12
  // points of the richest, here 16 to 28%. At 130 m both limits meet at 10%.
  const int richest = std::min(40, static_cast<int>(140 / ambient));
  const int leanest = std::max(10, static_cast<int>(std::ceil(18 / ambient)));
  if (richest >= 21 && random.chance(40)) return gasJson(id, 21, 0, true, false);
  const int o2 = random.whole(std::max(leanest, richest - 12), std::max(leanest, richest));
  // Helium comes in only below 30 m and is capped at 100 - o2, so the two cannot add up to more
  // than 100%.
  const int he = depth > 30 && random.chance(70) ? random.whole(10, std::min(70, 100 - o2)) : 0;
  return gasJson(id, o2, he, true, false);
}

std::vector<json> decoTanks(Sequence& random) {
  const std::vector<std::vector<double>> mixes{{50, 0},  {80, 0}, {100, 0}, {36, 0},
                                               {35, 25}, {32, 0}, {21, 35}, {60, 0}};
  std::vector<json> tanks;
  // Repeated entries are weights: no tank in 2 of 7 draws, three tanks in 1 of 7. Mixes may repeat
  // as well, but each tank gets its own gas id.
  const int count = random.pick<int>({0, 0, 1, 1, 2, 2, 3});
  for (int i = 0; i < count; ++i) {
    const auto& mix = random.pick(mixes);
    const std::string id = "deco-" + std::to_string(i);
    const double volume = random.pick<double>({7, 11, 12});
    const double pressure = random.pick<double>({150, 200});
    tanks.push_back(tankJson("tank-" + id, gasJson("gas-" + id, mix[0], mix[1], false, true),
                             volume, pressure, 50));
  }
  return tanks;
}

// Open-circuit inputs: one level or several, deco gases or none, now and then odd settings.
json openCircuitInput(Sequence& random, bool multiLevel, bool odd) {
  json input = json::object();
  double depth = random.chance(80) ? random.whole(6, 70) : random.grid(70, 130, 2);
  const double minutes = depth > 60 ? random.whole(1, 25) : random.whole(1, depth > 30 ? 60 : 180);
  // The && stops at odd, so an ordinary dive draws nothing for the check. Swapping the operands
  // would shift the sequence.
  input["maxDepth"] = odd && random.chance(20) ? random.pick<double>({0, -5, 400}) : depth;
  input["bottomTime"] = odd && random.chance(20) ? random.pick<double>({0, -1}) : minutes;
  json levels = json::array();
  if (multiLevel) {
    const int count = random.whole(2, 4);
    double deepest = 0;
    for (int i = 0; i < count; ++i) {
      const double at = random.chance(85) ? random.whole(5, 60) : random.grid(5, 60, 2);
      deepest = std::max(deepest, at);
      levels.push_back({{"id", "level-" + std::to_string(i)},
                        {"depth", at},
                        {"duration", random.whole(0, 30)},
                        {"order", random.chance(85) ? i : random.whole(0, 3)}});
    }
    // The bottom gas below is chosen for the deepest level, not for the depth first drawn. An
    // ordinary dive also takes its maxDepth from the levels; about half of the odd ones keep the
    // earlier value, which may disagree with them.
    depth = deepest;
    if (!odd || random.chance(50)) input["maxDepth"] = depth;
  }
  json tanks = json::array();
  const json bottom = bottomGasJson(random, "gas-bottom", depth);
  const double volume = random.pick<double>({15, 24, 30, 36});
  const double pressure = random.pick<double>({200, 232, 300});
  tanks.push_back(tankJson("tank-bottom", bottom, volume, pressure, 50));
  if (random.chance(15)) {
    tanks.push_back(tankJson("tank-bottom-2", bottom, 12, 232, random.pick<double>({30, 50})));
  }
  for (const json& tank : decoTanks(random)) tanks.push_back(tank);
  input["tanks"] = tanks;
  if (multiLevel) {
    // Level 0 is skipped, so it never names a gas. The others do so 30% of the time: mostly a gas
    // held by a tank, the bottom gas included, otherwise an id that no tank has. With a single
    // tank it is always the unknown id.
    for (std::size_t i = 1; i < levels.size(); ++i) {
      if (!random.chance(30)) continue;
      levels[i]["gasId"] =
          random.chance(80) && tanks.size() > 1
              ? tanks[static_cast<std::size_t>(random.whole(0, static_cast<int>(tanks.size()) - 1))]
                     ["gas"]["id"]
              : json("gas-missing");
    }
    input["levels"] = levels;
  }
  input["diverProfile"] = settingsJson(random, odd);
  input["environment"] = environmentJson(random);
  if (random.chance(5)) input["skipDescent"] = true;
  return input;
}

json rebreatherInput(Sequence& random, bool odd) {
  json input = json::object();
  json levels = json::array();
  const int count = random.whole(1, 3);
  double deepest = 0, total = 0;
  for (int i = 0; i < count; ++i) {
    const double depth = random.whole(8, 90);
    const double minutes = random.whole(depth > 60 ? 1 : 5, depth > 60 ? 25 : 60);
    deepest = std::max(deepest, depth);
    total += minutes;
    levels.push_back({{"id", "level-" + std::to_string(i)},
                      {"depth", depth},
                      {"duration", minutes},
                      {"order", i}});
  }
  // A single level is left out half of the time, and then maxDepth and bottomTime alone describe
  // the dive.
  if (count > 1 || random.chance(50)) input["levels"] = levels;
  input["maxDepth"] = deepest;
  input["bottomTime"] = total;
  input["circuitType"] = "closed";
  json diluent = gasJson("dil", 21, 0, true, false);
  if (random.chance(50)) {
    diluent["o2"] = random.whole(10, 21);
    diluent["he"] = random.whole(20, 70);
  }
  // Several draws inside one braced list keep their order, because such a list is evaluated from
  // left to right, unlike the arguments of an ordinary function call.
  json setpoint = {{"lowSetpoint", random.pick<double>({0.5, 0.6, 0.7, 0.8})},
                   {"highSetpoint", random.pick<double>({1.0, 1.1, 1.2, 1.3, 1.4})},
                   {"switchDepth", random.pick<double>({0, 0, 6, 10, 20})}};
  if (odd) {
    setpoint[random.chance(50) ? "lowSetpoint" : "highSetpoint"] =
        random.pick<double>({0, 0.3, 1.7, -1});
  }
  json ccr = {{"setpoint", setpoint},
              {"diluentTank", tankJson("dt", diluent, 3, 200, 50)},
              {"o2Tank", tankJson("ot", gasJson("ox", 100, 0, false, false), 3, 200, 50)},
              {"metabolicRate", random.pick<double>({0.7, 0.85, 1.2})}};
  if (!odd || random.chance(70)) ccr["diluent"] = diluent;
  input["ccrConfig"] = ccr;
  input["diverProfile"] = settingsJson(random, odd);
  input["environment"] = environmentJson(random);
  return input;
}

json bailoutConfigJson(Sequence& random, double depth) {
  json tanks = json::array();
  const int count = random.pick<int>({0, 1, 2, 2, 3});
  const std::vector<std::vector<double>> mixes{{50, 0}, {100, 0}, {32, 0}, {80, 0}};
  // Decides whether the tanks carry role flags: if so, the first is a bottom gas and the rest are
  // deco gases; if not, both flags are false on all of them.
  const bool marked = random.chance(50);
  for (int i = 0; i < count; ++i) {
    const std::string id = "bo-" + std::to_string(i);
    // Drawn for every tank, though from the second on the gas is replaced at once. Those draws
    // still move the sequence on, so skipping them would change later calls.
    json gas = bottomGasJson(random, "gas-" + id, depth);
    if (i > 0) {
      const auto& mix = random.pick(mixes);
      gas = gasJson("gas-" + id, mix[0], mix[1], false, marked);
    } else if (!marked) {
      gas["isBottomGas"] = false;
    }
    tanks.push_back(tankJson("tank-" + id, gas, random.pick<double>({7, 11, 12, 24}), 200, 50));
  }
  return {{"enabled", true}, {"bailoutTanks", tanks}, {"stressFactor", random.grid(1, 3, 2)}};
}

// (Arguments drawn from the sequence are read into locals one at a time: the order in which a
// call's arguments are evaluated is left open by the language.)

// The generated calls; results of earlier calls feed later ones (successive dives, bailouts,
// tissue-model calls on real states).
class Generator {
 public:
  explicit Generator(std::vector<Call>& calls) : calls_(calls) {}

  void run(int dives) {
    Sequence random(0x766f646f7a6f72ULL);
    for (int i = 0; i < dives; ++i) {
      // The kind comes from the index, not from the sequence, which fixes the shares: of ten dives
      // three are single-level, two multi-level, one successive, two on a rebreather, one makes
      // tissue calls and one an emergency analysis. Kinds 0 to 4 run first and can supply the
      // states and plans that 5, 8 and 9 draw on.
      const int kind = i % 10;
      const bool odd = random.chance(8);
      switch (kind) {
        case 0:
        case 1:
        case 2:
          plan(openCircuitInput(random, false, odd));
          break;
        case 3:
        case 4:
          plan(openCircuitInput(random, true, odd));
          break;
        case 5:
          successive(random, odd);
          break;
        case 6:
        case 7:
          rebreather(random, odd);
          break;
        case 8:
          tissueCalls(random);
          break;
        default:
          emergency(random);
          break;
      }
    }
  }

 private:
  CallResult call(const std::string& name, const json& arguments) {
    // The recorded arguments are the very text that was sent. nlohmann::json writes object keys in
    // sorted order, so the order in which the fields were set has no effect on it.
    std::string text = arguments.dump();
    CallResult result = callFunction(name, text);
    calls_.push_back({name, std::move(text), digest(result)});
    return result;
  }

  // Collects material for later calls. A failed call adds nothing, a success adds up to two tissue
  // states, and only a valid plan whose result has no circuitType becomes lastPlan_. states_ is
  // never trimmed, so a dive can start from a state of any earlier point in the run.
  void remember(const CallResult& result) {
    if (!result.ok) return;
    const json parsed = json::parse(result.json);
    if (parsed.contains("finalTissueState")) states_.push_back(parsed["finalTissueState"]);
    if (parsed.contains("tissueStateAtMaxDepth")) {
      states_.push_back(parsed["tissueStateAtMaxDepth"]);
    }
    if (parsed.value("isValid", false) && !parsed.contains("circuitType")) {
      lastPlan_ = parsed;
    }
  }

  void plan(const json& input) {
    const CallResult result = call("calculateDivePlan", {{"input", input}});
    remember(result);
    lastInput_ = input;
  }

  void successive(Sequence& random, bool odd) {
    json input = openCircuitInput(random, random.chance(30), odd);
    // Until a state exists the dive goes out without previous tissues; picking from an empty list
    // would ask whole() for a range of no values.
    if (!states_.empty()) {
      input["previousDiveTissues"] =
          states_[static_cast<std::size_t>(random.whole(0, static_cast<int>(states_.size()) - 1))];
      input["surfaceIntervalMinutes"] = random.pick<double>({0, 10, 30, 60, 90, 240, 720});
    }
    plan(input);
  }

  void rebreather(Sequence& random, bool odd) {
    const json input = rebreatherInput(random, odd);
    const std::string name = random.chance(50) ? "calculateDivePlan" : "calculateCCRDivePlan";
    const CallResult result = call(name, {{"input", input}});
    remember(result);
    // The numbers drawn from here on depend on this result. If a plan that used to succeed now
    // fails, its bailout call disappears and the rest of the run gets other arguments, so the call
    // count may no longer match the recording.
    if (!result.ok) return;
    json arguments = {{"result", json::parse(result.json)},
                      {"bailoutConfig", bailoutConfigJson(random, input["maxDepth"].get<double>())},
                      {"settings", settingsJson(random, false)},
                      {"environment", input["environment"]}};
    if (random.chance(40)) arguments["failureDepth"] = random.whole(5, 60);
    call("calculateBailoutPlan", arguments);
  }

  void tissueCalls(Sequence& random) {
    if (states_.empty()) return;
    // The reference stays valid because call() does not add to states_. Using remember() in this
    // method could reallocate the vector and leave it dangling.
    const json& state =
        states_[static_cast<std::size_t>(random.whole(0, static_cast<int>(states_.size()) - 1))];
    const double depth = random.whole(3, 60);
    const json gas = bottomGasJson(random, "gas-t", depth);
    const json environment = environmentJson(random);
    const int gf = random.whole(20, 100);
    call("ceilingDepth", {{"state", state}, {"gf", gf}, {"environment", environment}});
    // The next stop is 1, 3 or 6 m shallower but not above the surface: from 3 m a step of 6 gives
    // 0.
    call("stopTimeToClear", {{"state", state},
                             {"stopDepth", depth},
                             {"nextDepth", std::max(0.0, depth - random.pick<double>({1, 3, 6}))},
                             {"gas", gas},
                             {"gf", gf},
                             {"environment", environment}});
    call("noDecoLimit", {{"state", state},
                         {"depth", depth},
                         {"gas", gas},
                         {"gf", gf},
                         {"environment", environment}});
    call("loadConstantDepth", {{"state", state},
                               {"depth", depth},
                               {"minutes", random.grid(0, 90, 2)},
                               {"gas", gas},
                               {"environment", environment}});
    // The target depth is drawn on its own, so the change may go up, down or nowhere, while the
    // rate is positive in each case.
    call("loadDepthChange", {{"state", state},
                             {"fromDepth", depth},
                             {"toDepth", random.whole(0, 60)},
                             {"rate", random.pick<double>({3, 9, 18})},
                             {"gas", gas},
                             {"environment", environment}});
  }

  void emergency(Sequence& random) {
    // Makes no call until a plan has been remembered as valid, so the number of calls depends on
    // results here too.
    if (lastPlan_.is_null() || lastInput_.is_null()) return;
    call("calculateEmergencyAnalysis", {{"plan", lastPlan_},
                                        {"tanks", lastInput_["tanks"]},
                                        {"settings", settingsJson(random, false)}});
  }

  std::vector<Call>& calls_;
  std::vector<json> states_;
  json lastPlan_;
  json lastInput_;
};

// Part of the recording: another count changes the number of calls, and the test then stops at the
// size check until the digests are recorded anew.
constexpr int kDives = 3000;

TEST(PlanIdentity, EveryGeneratedResultIsByteIdenticalToTheRecordedOne) {
  std::vector<Call> calls;
  Generator(calls).run(kDives);

  // The calls as lines of engine/tests/calls/*.jsonl, e.g. for running them through the
  // WebAssembly module with engine/wasm/parity.mjs.
  if (const char* path = std::getenv("VODOZOR_IDENTITY_DUMP")) {
    std::ofstream out(path);
    for (const Call& call : calls) {
      out << R"({"fn":")" << call.name << R"(","args":)" << call.arguments << "}\n";
    }
  }

  if (const char* path = std::getenv("VODOZOR_IDENTITY_WRITE")) {
    std::ofstream out(path);
    // Room for 0x, eight digits, the comma, the newline and the final zero, 13 characters in all.
    // The trailing comma lets the lines be included straight into the array.
    char line[16];
    for (const Call& call : calls) {
      std::snprintf(line, sizeof line, "0x%08lx,\n", static_cast<unsigned long>(call.digest));
      out << line;
    }
    // Ends the test before any comparison. The digests compiled into the running program are still
    // the previous ones, so it has to be rebuilt before the new file is checked.
    GTEST_SKIP() << "recorded " << calls.size() << " digests in " << path;
  }

  const std::size_t recorded = std::size(kRecordedDigests);
  // Has to be fatal, since the loop uses the call's index on the recorded array and would run past
  // its end if there were more calls than entries.
  ASSERT_EQ(calls.size(), recorded) << "the generator no longer makes the recorded calls";
  int reported = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].digest == kRecordedDigests[i]) continue;
    ADD_FAILURE() << "call " << i << " " << calls[i].name << " gives a different result for "
                  << calls[i].arguments.substr(0, 600);
    // Results feed later calls, so one change can spread to many, and the first failures lie
    // nearest to its cause. Five are enough to show it without flooding the log.
    if (++reported == 5) break;
  }
}

}  // namespace
}  // namespace vodozor
