// Contingency variants, the worst-point bailout and plan files: every variant is the plan the
// planner gives for the changed input, compared whole as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "plan_test_support.hpp"
#include "vodozor/contingencies.hpp"
#include "vodozor/json/plan.hpp"
#include "vodozor/plan_file.hpp"
#include "vodozor/rebreather.hpp"

namespace vodozor {
namespace {

using testing::bottomGas;
using testing::decoGas;
using testing::dive;
using testing::level;
using testing::tank;

// Each test plans a changed dive twice, once through the contingency, bailout or file-reading call
// and once directly with calculateDivePlan or by hand, and compares the two. Whole results are
// compared as JSON, so a difference in any written field fails the test, not just one in the
// summary. The inputs come from an open-circuit trimix dive and from a closed-circuit builder that
// fills in bailout tanks. The worst-point tests rebuild the dive cut short at the reported point
// to confirm the bailout, then check that a shortage there reaches the verdict. The last test
// covers how plan documents are accepted or refused before any planning happens.
nlohmann::json asJson(const DivePlanResult& result) { return result; }

// 60 m for 20 minutes on Tx18/45 with EAN50 and oxygen stages.
DivePlanInput trimixSixty() {
  return dive(60, 20,
              {tank(bottomGas(18, 45, "Tx18/45"), 24, 232), tank(decoGas(50, 0, "EAN50"), 11, 200),
               tank(decoGas(100, 0, "Oxygen"), 7, 200)});
}

// Builds a closed-circuit dive whose maxDepth and bottomTime are worked out from the levels, so
// the three cannot disagree. Levels of 20 m for 10, 40 m for 20 and 15 m for 10 minutes give a
// maxDepth of 40 and a bottomTime of 40. An empty list leaves both fields at their defaults.
// Bailout is enabled with two tanks, air first and then a 50% oxygen mix; tests that index or
// resize the tanks rely on that order.
DivePlanInput rebreather(std::vector<DiveLevel> levels) {
  DivePlanInput input;
  input.levels = std::move(levels);
  // The loop has to read input.levels, because the levels parameter has just been moved from.
  for (const DiveLevel& each : input.levels) {
    input.maxDepth = std::max(input.maxDepth, each.depth);
    input.bottomTime += each.duration;
  }
  input.circuitType = kClosedCircuit;
  CcrConfig ccr;
  ccr.diluent = createGasMix(21, 0, true, false);
  ccr.diluentTank = createTank(*ccr.diluent, 3, 200, 50, "Diluent");
  ccr.o2Tank = createTank(createGasMix(100, 0, false, false), 3, 200, 50, "O₂ Supply");
  input.ccrConfig = ccr;
  BailoutConfig bailout;
  bailout.enabled = true;
  bailout.bailoutTanks = {createTank(createGasMix(21, 0, true, false), 11, 200, 50, "Bailout Air"),
                          createTank(createGasMix(50, 0, false, true), 7, 200, 50)};
  input.bailoutConfig = bailout;
  return input;
}

// Returns the first variant whose kind and lost gas both match. A variant without a lost gas
// counts as "", which is why the default argument finds it, while "lostGas" variants need their
// gas name passed. The reference points into result, so result must outlive it. A missing variant
// throws, which ends the test with a message instead of reading a wrong entry.
const ContingencyVariant& variantOf(const ContingencyResult& result, const std::string& kind,
                                    const std::string& lostGas = "") {
  for (const ContingencyVariant& variant : result.variants) {
    if (variant.kind == kind && variant.lostGasName.value_or("") == lostGas) return variant;
  }
  throw std::runtime_error("no variant " + kind + " " + lostGas);
}

TEST(Contingencies, EveryVariantIsThePlanOfItsChangedInput) {
  const DivePlanInput base = trimixSixty();
  const ContingencyResult result = calculateContingencies(base);

  std::vector<std::string> kinds;
  for (const ContingencyVariant& variant : result.variants) kinds.push_back(variant.kind);
  // The order is part of the expectation. There are two lostGas entries for three tanks: one for
  // each stage gas, none for the bottom gas.
  EXPECT_EQ(kinds, (std::vector<std::string>{"deeper", "longer", "deeperLonger", "lostGas",
                                             "lostGas", "halfTime"}));
  EXPECT_TRUE(asJson(result.plan.result) == asJson(calculateDivePlan(base)));

  // Describes a variant as absolute values, not as offsets: 60 m and 20 minutes become 65 m, 25
  // minutes, or 10 minutes when halved. tanksKept holds indexes into base.tanks, so {0, 2} is the
  // dive without EAN50.
  struct Case {
    std::string kind, lostGas;
    double depth, minutes;
    std::vector<std::size_t> tanksKept;
  };
  const std::vector<Case> cases{
      {"deeper", "", 65, 20, {0, 1, 2}},       {"longer", "", 60, 25, {0, 1, 2}},
      {"deeperLonger", "", 65, 25, {0, 1, 2}}, {"lostGas", "EAN50", 60, 20, {0, 2}},
      {"lostGas", "Oxygen", 60, 20, {0, 1}},   {"halfTime", "", 60, 10, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " " + c.lostGas);
    DivePlanInput direct = base;
    direct.maxDepth = c.depth;
    direct.bottomTime = c.minutes;
    direct.tanks.clear();
    // The tanks are copied from base instead of created again, so they keep their ids and the two
    // plans stay comparable.
    for (std::size_t i : c.tanksKept) direct.tanks.push_back(base.tanks[i]);
    const ContingencyVariant& variant = variantOf(result, c.kind, c.lostGas);
    const DivePlanResult expected = calculateDivePlan(direct);
    EXPECT_TRUE(asJson(variant.result) == asJson(expected));
    EXPECT_EQ(variant.summary.totalRuntime, expected.totalRuntime);
    // at(0) throws when a plan has no stops, so this also requires that each of the six variants
    // is a decompression dive.
    EXPECT_EQ(variant.summary.firstStopDepth, expected.decoStops.at(0).depth);
    EXPECT_EQ(variant.summary.gas.size(), expected.tankConsumption.size());
  }
  // The variants differ from the plan where they should.
  EXPECT_GT(variantOf(result, "deeperLonger").summary.totalRuntime,
            variantOf(result, "deeper").summary.totalRuntime);
  // Without oxygen the shallow stops are breathed on a leaner gas, so decompression has to take
  // longer than in the base plan.
  EXPECT_GT(variantOf(result, "lostGas", "Oxygen").summary.totalDecoTime,
            result.plan.summary.totalDecoTime);
  EXPECT_EQ(variantOf(result, "lostGas", "EAN50").lostTankId, base.tanks[1].id);
}

TEST(Contingencies, MultiLevelDeviationsChangeTheDeepestLevel) {
  // The third argument of level is its place in the dive, and the array is deliberately out of
  // order: 30 m comes first, then 12 m, then 20 m. The zeros passed to dive are overwritten by the
  // callback.
  const DivePlanInput base = dive(0, 0, testing::airAnd({testing::ean50Stage()}), [](auto& in) {
    in.levels = {level(12, 10, 1), level(30, 20, 0), level(20, 10, 2)};
    in.maxDepth = 30;
    in.bottomTime = 40;
  });
  const ContingencyResult result = calculateContingencies(base);
  const DivePlanInput& both = variantOf(result, "deeperLonger").input;
  ASSERT_EQ(both.levels.size(), 3u);
  // The deviation of 5 m and 5 minutes goes to the 30 m level alone: 30 becomes 35 and 20 becomes
  // 25. The 12 m and 20 m levels keep their values, and the total rises from 40 to 45 minutes.
  EXPECT_EQ(both.levels[0].depth, 35);  // levels come in their order
  EXPECT_EQ(both.levels[0].duration, 25);
  EXPECT_EQ(both.levels[1].depth, 12);
  EXPECT_EQ(both.levels[2].duration, 10);
  EXPECT_EQ(both.maxDepth, 35);
  EXPECT_EQ(both.bottomTime, 45);
  // Half of 40 minutes: the whole 30 m level.
  const DivePlanInput& half = variantOf(result, "halfTime").input;
  // The 20 minutes are used up by the first level in dive order, so the later two are dropped, not
  // kept with zero duration.
  ASSERT_EQ(half.levels.size(), 1u);
  EXPECT_EQ(half.levels[0].depth, 30);
  EXPECT_EQ(half.levels[0].duration, 20);
  EXPECT_TRUE(asJson(variantOf(result, "halfTime").result) == asJson(calculateDivePlan(half)));
}

TEST(Contingencies, UnplannableVariantsComeBackWithTheirMessages) {
  // EAN32 is good for 33 m at 1.4 bar, not for 38 m.
  const DivePlanInput base = dive(33, 20, {tank(bottomGas(32, 0, "EAN32"), 24, 232)});
  // The base dive sits right at the gas limit, so adding 5 m breaks it while adding 5 minutes does
  // not. The failed variant must stay in the list, since callers look it up by kind.
  const ContingencyResult result = calculateContingencies(base);
  EXPECT_TRUE(result.plan.summary.isValid);
  const ContingencyVariant& deeper = variantOf(result, "deeper");
  EXPECT_FALSE(deeper.summary.isValid);
  // A refused plan carries errors and no segments. The ASSERT below keeps errors[0] from being
  // read on an empty list.
  EXPECT_TRUE(deeper.result.segments.empty());
  ASSERT_FALSE(deeper.result.errors.empty());
  EXPECT_EQ(deeper.result.errors[0].code, "UNSAFE_BOTTOM_GAS");
  EXPECT_TRUE(variantOf(result, "longer").summary.isValid);

  // Nothing to plan at all still answers, variant by variant.
  const ContingencyResult empty = calculateContingencies(DivePlanInput{});
  // With no tanks there is no gas to lose, so only the four depth and time variants remain.
  EXPECT_EQ(empty.variants.size(), 4u);
  for (const ContingencyVariant& variant : empty.variants) {
    EXPECT_FALSE(variant.summary.isValid);
    EXPECT_FALSE(variant.result.errors.empty());
  }
}

TEST(Contingencies, RebreatherVariantsCarryTheirBailoutAndNoLostGas) {
  const DivePlanInput base = rebreather({level(40, 30, 0)});
  const ContingencyResult result = calculateContingencies(base);
  std::vector<std::string> kinds;
  for (const ContingencyVariant& variant : result.variants) kinds.push_back(variant.kind);
  // The bailout set includes a 50% oxygen stage, yet it produces no lostGas variant.
  EXPECT_EQ(kinds, (std::vector<std::string>{"deeper", "longer", "deeperLonger", "halfTime"}));
  const ContingencyVariant& both = variantOf(result, "deeperLonger");
  ASSERT_TRUE(both.result.bailoutResult.has_value());
  DivePlanInput direct = base;
  // The level, maxDepth and bottomTime are changed together, because the whole-plan comparison
  // needs an input that agrees with itself, as the variant's does.
  direct.levels[0] = level(45, 35, 0);
  direct.maxDepth = 45;
  direct.bottomTime = 35;
  EXPECT_TRUE(asJson(both.result) == asJson(calculatePlanWithBailout(direct)));
  EXPECT_EQ(both.summary.bailoutRuntime, both.result.bailoutResult->totalBailoutRuntime);
  EXPECT_GT(*both.summary.bailoutRuntime, *result.plan.summary.bailoutRuntime);
}

TEST(PlanWithBailout, AttachedOnlyToAValidRebreatherPlanWithBailoutTanks) {
  const DivePlanInput withBailout = rebreather({level(40, 30, 0)});
  const DivePlanResult plan = calculatePlanWithBailout(withBailout);
  ASSERT_TRUE(plan.bailoutResult.has_value());
  const DivePlanResult bare = calculateDivePlan(withBailout);
  // The attached bailout must equal the one computed by hand from the plain plan, with the same
  // config and diver profile and the remaining arguments left at their defaults.
  EXPECT_EQ(nlohmann::json(*plan.bailoutResult),
            nlohmann::json(
                calculateBailoutPlan(bare, *withBailout.bailoutConfig, withBailout.diverProfile)));
  EXPECT_EQ(plan.bailoutResult->totalBailoutRuntime, 43);

  // Each of the three inputs breaks exactly one condition: bailout switched off, no bailout tanks,
  // or a setpoint that makes the plan itself invalid. Any one of them is enough to leave
  // bailoutResult empty.
  DivePlanInput disabled = withBailout;
  disabled.bailoutConfig->enabled = false;
  DivePlanInput noTanks = withBailout;
  noTanks.bailoutConfig->bailoutTanks.clear();
  DivePlanInput invalid = withBailout;
  invalid.ccrConfig->setpoint.highSetpoint = 1.7;
  for (const DivePlanInput& input : {disabled, noTanks, invalid}) {
    EXPECT_FALSE(calculatePlanWithBailout(input).bailoutResult.has_value());
  }
}

TEST(BailoutRequirement, AvailableLitresAreNotRounded) {
  const DivePlanInput input = rebreather({level(30, 20, 0)});
  const DivePlanResult plan = calculateDivePlan(input);
  BailoutConfig bailout;
  bailout.enabled = true;
  // The usable litres are volume times the pressure above the 50 bar reserve: 11.1 × (232 − 50) =
  // 2020.2. A result rounded to whole litres would be 2020 and fail the tolerance below.
  bailout.bailoutTanks = {createTank(createGasMix(21, 0, true, false), 11.1, 232, 50)};
  const BailoutResult result = calculateBailoutPlan(plan, bailout, input.diverProfile);
  ASSERT_EQ(result.gasRequirements.size(), 1u);
  EXPECT_NEAR(result.gasRequirements[0].litersAvailable, 2020.2, 1e-9);
  const nlohmann::json written = result;
  EXPECT_NEAR(written["gasRequirements"][0]["litersAvailable"].get<double>(), 2020.2, 1e-9);
  // Compared exactly, not within a tolerance, so writing to JSON and reading back must not lose
  // any digits.
  EXPECT_EQ(written.get<BailoutResult>().gasRequirements[0].litersAvailable,
            result.gasRequirements[0].litersAvailable);
}

TEST(WorstPointBailout, ThreeLevelDiveIsWorstAtTheDeepestLevelsEnd) {
  const DivePlanInput input = rebreather({level(20, 10, 0), level(40, 20, 1), level(15, 10, 2)});
  const WorstPointBailout worst = calculateWorstPointBailout(input);
  ASSERT_TRUE(worst.isAvailable);
  EXPECT_EQ(worst.point.levelIndex, 1);
  EXPECT_EQ(worst.point.levelMinutes, 20);
  EXPECT_EQ(worst.point.depth, 40);
  EXPECT_TRUE(worst.point.isLevelEnd);
  EXPECT_FALSE(worst.point.isBottomEnd);
  // 10 + 20 + 10 candidate minutes, each planned.
  EXPECT_EQ(worst.pointsEvaluated, 40);

  // The bailout reported is the one from that point: the rebreather dive cut at the end of the
  // 40 m level, bailing out from 40 m.
  DivePlanInput cut = input;
  // The worst point is the end of the second level, so removing the last one leaves exactly the
  // dive up to that point. This works because the levels are stored in dive order here.
  cut.levels.pop_back();
  cut.ccrConfig->setpoint.switchDepth = 40;
  const DivePlanResult partial = calculateDivePlan(cut);
  const BailoutResult expected =
      calculateBailoutPlan(partial, *input.bailoutConfig, input.diverProfile, {}, 40);
  EXPECT_TRUE(nlohmann::json(worst.bailout) == nlohmann::json(expected));
  EXPECT_EQ(worst.point.runTime, 34);  // descent 2, 10 at 20 m, travel 2, 20 at 40 m
  // Worse than the bailout from the end of the bottom phase at its own depth.
  const DivePlanResult whole = calculateDivePlan(input);
  const BailoutResult fromEnd =
      calculateBailoutPlan(whole, *input.bailoutConfig, input.diverProfile, {}, 15);
  EXPECT_GT(worst.bailout.totalBailoutRuntime, fromEnd.totalBailoutRuntime);
}

TEST(PlanWithBailout, VerdictNamesAWorstPointShortOfGasWhenTheEndOfBottomIsNot) {
  DivePlanInput input = rebreather({level(20, 10, 0), level(40, 20, 1), level(15, 10, 2)});
  input.bailoutConfig->bailoutTanks.resize(1);  // air alone, sized between the two needs below
  // An oversized tank, 100 × 150 = 15000 usable litres, is used while the two needs are being
  // measured.
  input.bailoutConfig->bailoutTanks[0].volume = 100;
  const int fromEnd =
      calculatePlanWithBailout(input).bailoutResult->gasRequirements[0].litersNeeded;
  const int fromWorst = calculateWorstPointBailout(input).bailout.gasRequirements[0].litersNeeded;
  // The needs must lie more than 100 litres apart, so the midpoint leaves at least 50 litres on
  // either side and rounding cannot flip the outcome.
  ASSERT_LT(fromEnd + 100, fromWorst);
  // Dividing the midpoint by the 150 usable bar (200 − 50) gives the tank volume that holds it.
  // Needs of 2000 and 3000 litres, for example, would give 2500 / 150, or about 16.7 litres. The
  // 2.0 keeps the division from being done in integers.
  input.bailoutConfig->bailoutTanks[0].volume = (fromEnd + fromWorst) / 2.0 / 150;

  const DivePlanResult plan = calculatePlanWithBailout(input);
  // The bailout from the end of the bottom has to be adequate here. Otherwise the danger level
  // could come from that shortage and the test would prove nothing about the worst point.
  ASSERT_TRUE(plan.bailoutResult && plan.bailoutResult->isAdequate);
  EXPECT_EQ(plan.verdict.level, "danger");
  const auto found = std::find_if(
      plan.verdict.reasons.begin(), plan.verdict.reasons.end(),
      [](const VerdictReason& r) { return r.code == "WORST_POINT_BAILOUT_INSUFFICIENT"; });
  ASSERT_NE(found, plan.verdict.reasons.end());
  const VerdictReason& reason = *found;
  EXPECT_EQ(reason.level, "danger");
  EXPECT_TRUE(reason.params.at("depth") == ParamValue(40));
  EXPECT_TRUE(reason.params.at("runTime") == ParamValue(34));
  // This need was measured with the 100-litre tank and must come back unchanged with the smaller
  // one: it depends on the dive, not on the volume carried.
  EXPECT_TRUE(reason.params.at("needed") == ParamValue(fromWorst));

  // A single level's worst point is the end of the bottom: nothing is added.
  DivePlanInput single = rebreather({level(40, 30, 0)});
  for (const VerdictReason& each : calculatePlanWithBailout(single).verdict.reasons) {
    EXPECT_NE(each.code, "WORST_POINT_BAILOUT_INSUFFICIENT");
  }
}

TEST(WorstPointBailout, SingleLevelIsTheEndOfTheBottomPhase) {
  const DivePlanInput input = rebreather({level(40, 30, 0)});
  const WorstPointBailout worst = calculateWorstPointBailout(input);
  ASSERT_TRUE(worst.isAvailable);
  // A single level is settled with one candidate, its end, instead of one for each of its 30
  // minutes.
  EXPECT_EQ(worst.pointsEvaluated, 1);
  EXPECT_TRUE(worst.point.isBottomEnd);
  // 30 minutes at 40 m plus 3 for the descent.
  EXPECT_EQ(worst.point.runTime, 33);
  const DivePlanResult plan = calculatePlanWithBailout(input);
  EXPECT_TRUE(nlohmann::json(worst.bailout) == nlohmann::json(*plan.bailoutResult));
}

TEST(WorstPointBailout, RefusedInputsAnswerWithAMessage) {
  DivePlanInput noBailout = rebreather({level(40, 30, 0)});
  noBailout.bailoutConfig.reset();
  DivePlanInput invalid = rebreather({level(40, 30, 0)});
  invalid.ccrConfig->setpoint.lowSetpoint = 0.1;
  // Two levels of a billion minutes would mean two billion candidates if each minute were planned.
  DivePlanInput endless = rebreather({level(30, 1e9, 0), level(20, 1e9, 1)});
  struct Case {
    DivePlanInput input;
    std::string code;
  };
  // Each input meets one refusal. A missing bailout config gives the same code as having no tanks,
  // and an invalid plan is reported as such instead of yielding a bailout from a plan without
  // segments.
  for (const Case& c : std::vector<Case>{{trimixSixty(), "WORST_POINT_NOT_REBREATHER"},
                                         {noBailout, "BAILOUT_NO_TANKS"},
                                         {invalid, "WORST_POINT_PLAN_INVALID"}}) {
    const WorstPointBailout worst = calculateWorstPointBailout(c.input);
    EXPECT_FALSE(worst.isAvailable);
    ASSERT_EQ(worst.messages.size(), 1u);
    EXPECT_EQ(worst.messages[0].code, c.code);
  }
  // The levels are added after the builder has run, so maxDepth and bottomTime do not reflect
  // them. The refusal depends on the number of levels alone.
  DivePlanInput manyLevels = rebreather({});
  for (int i = 0; i < 601; ++i) manyLevels.levels.push_back(level(10, 1, i));
  EXPECT_EQ(calculateWorstPointBailout(manyLevels).messages.at(0).code,
            "WORST_POINT_TOO_MANY_LEVELS");
  // An absurd profile is still answered, with a bounded number of points.
  EXPECT_LE(calculateWorstPointBailout(endless).pointsEvaluated, 602);
}

TEST(PlanFile, ReadsPlanFilesAndBareInputsAndRefusesTheRest) {
  const DivePlanInput sixty = trimixSixty();
  const nlohmann::json input = sixty;
  const nlohmann::json file = {{"format", "vodozor-plan"},
                               {"formatVersion", 1},
                               {"document", {{"name", "Sixty"}}},
                               {"input", input}};
  // The same dive is read once inside the file envelope and once bare. The presence of "format"
  // decides which of the two isPlanFile reports.
  for (const nlohmann::json& accepted : {file, input}) {
    const PlanFileRead read = readPlanInput(accepted);
    ASSERT_TRUE(read.input.has_value()) << read.error;
    EXPECT_EQ(read.isPlanFile, accepted.contains("format"));
    // Comparing the resulting plans, not the inputs, shows that nothing the planner uses was lost
    // on the way through JSON.
    EXPECT_TRUE(asJson(calculateDivePlan(*read.input)) == asJson(calculateDivePlan(sixty)));
  }
  // Returns a copy of the good file with one top-level field replaced, or removed when the value
  // is discarded. Null could not serve as the removal mark, because it is a legitimate JSON value.
  // The shared file stays untouched, so the cases do not affect each other.
  auto with = [&file](const char* field, nlohmann::json value) {
    nlohmann::json changed = file;
    if (value.is_discarded()) {
      changed.erase(field);
    } else {
      changed[field] = std::move(value);
    }
    return changed;
  };
  const nlohmann::json removed(nlohmann::json::value_t::discarded);
  struct Case {
    nlohmann::json document;
    std::string code;
  };
  nlohmann::json badInput = file;
  // The wrong type sits deep inside the input, out of reach of the helper above, which only
  // changes top-level fields.
  badInput["input"]["tanks"][0]["volume"] = "big";
  // Each document has a single defect, so the expected code does not depend on which check runs
  // first. The last one has no "format" and is therefore judged as a bare input, not as a foreign
  // file.
  const std::vector<Case> cases{
      {nlohmann::json::array(), "not_a_plan"},
      {with("format", "other-planner"), "foreign_format"},
      {with("formatVersion", removed), "no_format_version"},
      {with("formatVersion", 2), "unsupported_format_version"},
      {with("input", removed), "no_input"},
      {badInput, "invalid_input"},
      {nlohmann::json{{"maxDepth", "deep"}}, "invalid_input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document.dump());
    const PlanFileRead read = readPlanInput(c.document);
    EXPECT_FALSE(read.input.has_value());
    EXPECT_EQ(read.errorCode, c.code);
    EXPECT_FALSE(read.error.empty());
  }
}

}  // namespace
}  // namespace vodozor
