import { afterAll, describe, expect, it } from "vitest";
import { initI18n, setLanguage, translate } from ".";

initI18n();
afterAll(() => setLanguage("en"));

// Counts choose the language's plural form and are written in its number form.
describe("counted texts", () => {
  it.each([
    ["en", "contingencies.worstPoint.pointsChecked", 1, "1 point of the dive checked"],
    ["en", "contingencies.worstPoint.pointsChecked", 2, "2 points of the dive checked"],
    ["ru", "contingencies.worstPoint.pointsChecked", 21, "Проверена 21 точка погружения"],
    ["ru", "contingencies.worstPoint.pointsChecked", 3, "Проверены 3 точки погружения"],
    ["ru", "contingencies.worstPoint.pointsChecked", 11, "Проверено 11 точек погружения"],
    ["pl", "plans.save.planCount", 22, "22 plany"],
    ["pl", "plans.save.planCount", 25, "25 planów"],
    ["de", "plans.save.planCount", 1, "1 Plan"],
    ["de", "plans.save.planCount", 1200, "1.200 Pläne"],
  ])("%s %s with %i", async (language, key, count, expected) => {
    await setLanguage(language as "en");
    expect(translate(key, undefined, { count })).toBe(expected);
  });

  it("a level summary of one level says so", async () => {
    await setLanguage("en");
    expect(translate("planner.levels.summary", undefined, { count: 1, depth: 40, time: 20 })).toBe(
      "1 level • 40 m max • 20 min total",
    );
  });
});
