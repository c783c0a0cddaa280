import { describe, expect, it } from "vitest";
import i18next from "i18next";
import { SUPPORTED_LANGUAGES } from "../../i18n";
import { confirmationWord, confirmsWith } from "../../shell/components/TypedConfirmation";
import { passwordChangeProblem } from "./settingsRules";

describe("typed confirmation of a deletion", () => {
  it.each(SUPPORTED_LANGUAGES)("in %s the instructions name the one word that is accepted", (lang) => {
    const t = i18next.getFixedT(lang);
    const word = confirmationWord(t);
    expect(word).toMatch(/^\p{Lu}{3,}$/u);
    for (const key of ["profile.deleteAccountConfirmType", "admin.deleteUserConfirmType"]) {
      expect(t(key, { word }), `${lang} ${key}`).toContain(word);
    }
    expect(confirmsWith(word, word)).toBe(true);
    expect(confirmsWith(word.toLowerCase(), word)).toBe(false);
    expect(confirmsWith(` ${word}`, word)).toBe(false);
    if (word !== "DELETE") expect(confirmsWith("DELETE", word)).toBe(false);
  });

  it("French asks for SUPPRIMER; a decomposed accent still matches", () => {
    expect(confirmationWord(i18next.getFixedT("fr"))).toBe("SUPPRIMER");
    expect(confirmsWith("LO\u0308SCHEN", "LÖSCHEN")).toBe(true);
    expect(confirmsWith("", "")).toBe(false);
  });
});

describe("password change checks", () => {
  it.each([
    [{ current: "", next: "", confirmation: "" }, "profile.current_password_required"],
    [{ current: "old", next: "", confirmation: "" }, "profile.new_password_required"],
    [{ current: "old", next: "short", confirmation: "short" }, "validation.password_min_length"],
    [{ current: "old", next: "longenough", confirmation: "longenougH" }, "validation.passwords_no_match"],
    [{ current: "old", next: "longenough", confirmation: "longenough" }, null],
  ])("%j → %s", (entries, key) => {
    expect(passwordChangeProblem(entries)).toBe(key);
  });
});
