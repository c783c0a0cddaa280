// Public-site pages reached from the footer; they open in the system browser.

export type FooterLink = "docs" | "terms" | "privacy" | "legalNotice" | "contact";

/** The page's path on the public site for an interface language ("en" when none is set). */
export function footerLinkPath(link: FooterLink, language: string | null | undefined): string {
  const lang = language || "en";
  switch (link) {
    case "docs":
      return lang === "en" ? "/docs" : `/docs/${lang}/`;
    case "terms":
      return `/${lang}/terms`;
    case "privacy":
      return `/${lang}/privacy`;
    case "legalNotice":
      return `/${lang}/legal-notice`;
    case "contact":
      return `/${lang}/contact`;
  }
}

export function footerLinkUrl(
  publicSiteBaseUrl: string,
  link: FooterLink,
  language: string | null | undefined,
): string {
  return publicSiteBaseUrl.replace(/\/+$/, "") + footerLinkPath(link, language);
}
