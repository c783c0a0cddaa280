// Timing of whole dive plans: `vodozor-engine-bench` runs each benchmark dive through
// calculateDivePlan; `vodozor-engine-bench --dump-inputs` prints the dives as JSON lines
// ({"name", "input"}) for the WebAssembly timing in wasm_bench.mjs.
#include <benchmark/benchmark.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "plans.hpp"
#include "vodozor/dispatch.hpp"
#include "vodozor/json/plan.hpp"

namespace vodozor::bench {
namespace {

GasMix gas(std::string id, double o2, double he, bool bottom, bool deco) {
  GasMix mix = createGasMix(o2, he, bottom, deco, deco ? kDefaultDecoPpo2 : kDefaultMaxPpo2);
  mix.id = std::move(id);
  return mix;
}

Tank tank(std::string id, const GasMix& mix, double volume, double pressure) {
  Tank made = createTank(mix, volume, pressure);
  made.id = std::move(id);
  return made;
}

}  // namespace

std::vector<NamedPlan> benchmarkPlans() {
  const Tank air = tank("tank-air", gas("gas-air", 21, 0, true, false), 24, 232);
  const Tank ean50 = tank("tank-ean50", gas("gas-ean50", 50, 0, false, true), 11, 200);
  const Tank oxygen = tank("tank-o2", gas("gas-o2", 100, 0, false, true), 7, 200);
  const Tank trimix = tank("tank-tx", gas("gas-tx", 18, 45, true, false), 24, 232);
  const auto plan = [](double depth, double minutes, std::vector<Tank> tanks) {
    DivePlanInput input;
    input.maxDepth = depth;
    input.bottomTime = minutes;
    input.tanks = std::move(tanks);
    return input;
  };
  DivePlanInput stop999 = plan(18, 29, {air});
  stop999.diverProfile.lastStopDepth = 6;
  DivePlanInput levels = plan(45, 45, {air, ean50});
  levels.levels = {{"level-1", 45, 25, 0, std::nullopt},
                   {"level-2", 12, 10, 1, "gas-ean50"},
                   {"level-3", 6, 10, 2, std::nullopt}};
  return {{"Air40m20min", plan(40, 20, {air})},
          {"Ean50AndOxygen", plan(40, 20, {air, ean50, oxygen})},
          {"Trimix60mTwoDecoGases", plan(60, 20, {trimix, ean50, oxygen})},
          {"Stop999Minutes", stop999},
          {"ThreeLevels", levels}};
}

namespace {

void registerPlans() {
  for (const NamedPlan& named : benchmarkPlans()) {
    benchmark::RegisterBenchmark(("calculateDivePlan/" + named.name).c_str(),
                                 [input = named.input](benchmark::State& state) {
                                   for (auto _ : state) {
                                     benchmark::DoNotOptimize(calculateDivePlan(input));
                                   }
                                 })
        ->Unit(benchmark::kMicrosecond);
    // The same plan by name, JSON in and JSON out: what the WebAssembly module does per call.
    const std::string arguments = nlohmann::json{{"input", named.input}}.dump();
    benchmark::RegisterBenchmark(
        ("callFunction/" + named.name).c_str(),
        [arguments](benchmark::State& state) {
          for (auto _ : state) {
            benchmark::DoNotOptimize(callFunction("calculateDivePlan", arguments));
          }
        })
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace
}  // namespace vodozor::bench

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--dump-inputs") {
    for (const auto& named : vodozor::bench::benchmarkPlans()) {
      std::cout << nlohmann::json{{"name", named.name}, {"input", named.input}}.dump() << '\n';
    }
    return 0;
  }
  vodozor::bench::registerPlans();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
