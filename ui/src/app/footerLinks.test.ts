import { describe, expect, it } from "vitest";
import { footerLinkUrl, type FooterLink } from "./footerLinks";

describe("footer link addresses", () => {
  const base = "https://vodozor.app";
  const cases: [FooterLink, string | null, string][] = [
    ["docs", "en", "https://vodozor.app/docs"],
    ["docs", "fr", "https://vodozor.app/docs/fr/"],
    ["docs", null, "https://vodozor.app/docs"],
    ["terms", "fr", "https://vodozor.app/fr/terms"],
    ["terms", "en", "https://vodozor.app/en/terms"],
    ["privacy", "de", "https://vodozor.app/de/privacy"],
    ["legalNotice", "pl", "https://vodozor.app/pl/legal-notice"],
    ["contact", "", "https://vodozor.app/en/contact"],
  ];
  it.each(cases)("%s in %s", (link, lang, want) => {
    expect(footerLinkUrl(base, link, lang)).toBe(want);
  });

  it("does not double the slash of a base ending in one", () => {
    expect(footerLinkUrl("https://example.test/", "terms", "it")).toBe("https://example.test/it/terms");
  });
});
