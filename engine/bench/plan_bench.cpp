// Timing of whole dive plans: `vodozor-engine-bench` runs each benchmark dive through
// calculateDivePlan (and, for the rebreather dive, calculateBailoutPlan on its result), directly
// and by name with JSON in and out; `vodozor-engine-bench --dump-inputs` prints the dives as JSON
// lines ({"name", "input"[, "bailoutConfig"]}) for the WebAssembly timing in wasm_bench.mjs.
#include <benchmark/benchmark.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>

#include "plans.hpp"
#include "vodozor/dispatch.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/rebreather.hpp"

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

  // Trimix diluent, 50/30/20 m, bailout on the diluent's mix, EAN50 and oxygen.
  DivePlanInput rebreather = plan(50, 50, {});
  rebreather.levels = {{"level-1", 50, 25, 0, std::nullopt},
                       {"level-2", 30, 15, 1, std::nullopt},
                       {"level-3", 20, 10, 2, std::nullopt}};
  rebreather.circuitType = kClosedCircuit;
  CcrConfig ccr;
  ccr.diluent = gas("gas-dil", 21, 35, true, false);
  ccr.diluentTank = tank("tank-dil", *ccr.diluent, 3, 200);
  ccr.o2Tank = tank("tank-ccr-o2", gas("gas-ccr-o2", 100, 0, false, false), 3, 200);
  ccr.setpoint.switchDepth = 20;
  rebreather.ccrConfig = ccr;
  BailoutConfig bailout;
  bailout.enabled = true;
  bailout.bailoutTanks = {tank("tank-bo-tx", gas("gas-bo-tx", 21, 35, true, false), 11, 200),
                          tank("tank-bo-50", gas("gas-bo-50", 50, 0, false, true), 7, 200),
                          tank("tank-bo-o2", gas("gas-bo-o2", 100, 0, false, true), 3, 200)};
  rebreather.bailoutConfig = bailout;
  return {{"Air40m20min", plan(40, 20, {air}), std::nullopt},
          {"Ean50AndOxygen", plan(40, 20, {air, ean50, oxygen}), std::nullopt},
          {"Trimix60mTwoDecoGases", plan(60, 20, {trimix, ean50, oxygen}), std::nullopt},
          {"Stop999Minutes", stop999, std::nullopt},
          {"ThreeLevels", levels, std::nullopt},
          {"RebreatherThreeLevelsWithBailout", rebreather, bailout}};
}

namespace {

// The arguments of the bailout call after a rebreather plan: where the bailout begins (the
// plan's tissue state at its deepest point and that depth), not the whole rebreather result.
nlohmann::json bailoutArguments(const NamedPlan& named, const DivePlanResult& result) {
  const BailoutStart start{
      result.tissueStateAtMaxDepth.value_or(result.finalTissueState.value_or(TissueState{})),
      result.maxDepth};
  return {{"start", start},
          {"bailoutConfig", *named.bailout},
          {"settings", named.input.diverProfile},
          {"environment", named.input.environment}};
}

void registerPlans() {
  for (const NamedPlan& named : benchmarkPlans()) {
    benchmark::RegisterBenchmark(
        ("calculateDivePlan/" + named.name).c_str(),
        [named](benchmark::State& state) {
          for (auto _ : state) {
            DivePlanResult result = calculateDivePlan(named.input);
            if (named.bailout) {
              benchmark::DoNotOptimize(calculateBailoutPlan(
                  result, *named.bailout, named.input.diverProfile, named.input.environment));
            }
            benchmark::DoNotOptimize(result);
          }
        })
        ->Unit(benchmark::kMicrosecond);
    // The same plan by name, JSON in and JSON out: what the WebAssembly module does per call.
    const std::string arguments = nlohmann::json{{"input", named.input}}.dump();
    const std::string bailout =
        named.bailout ? bailoutArguments(named, calculateDivePlan(named.input)).dump() : "";
    benchmark::RegisterBenchmark(
        ("callFunction/" + named.name).c_str(),
        [arguments, bailout](benchmark::State& state) {
          for (auto _ : state) {
            benchmark::DoNotOptimize(callFunction("calculateDivePlan", arguments));
            if (!bailout.empty()) {
              benchmark::DoNotOptimize(callFunction("calculateBailoutPlan", bailout));
            }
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
      nlohmann::json line{{"name", named.name}, {"input", named.input}};
      if (named.bailout) line["bailoutConfig"] = *named.bailout;
      std::cout << line.dump() << '\n';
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
