import { Fragment } from "react";
import { useTranslation } from "react-i18next";
import { currentLanguage } from "../../i18n";
import { runtimeConfig } from "../../shell/config";
import { footerLinkUrl, type FooterLink } from "../footerLinks";
import { LanguageSwitcher } from "../LanguageSwitcher";
import { openExternalUrl } from "../../shell/platform";
import { ThemeToggle } from "../../shell/ThemeToggle";

const LINKS: readonly { link: FooterLink; key: string }[] = [
  { link: "docs", key: "landing.footer.docs" },
  { link: "terms", key: "landing.footer.terms" },
  { link: "privacy", key: "landing.footer.privacy" },
  { link: "legalNotice", key: "landing.footer.legalNotice" },
];

export function Footer() {
  const { t } = useTranslation();
  const open = (link: FooterLink) =>
    void openExternalUrl(footerLinkUrl(runtimeConfig().publicSiteBaseUrl, link, currentLanguage()));
  const linkClass = "rounded text-muted hover:text-fg hover:underline focus-ring";
  return (
    <footer className="flex flex-wrap items-center gap-x-3 gap-y-1 border-t border-line bg-surface-1 px-6 py-2 text-xs">
      {/* In a narrow window the links and controls keep one line; the notice goes first. */}
      <span className="hidden text-muted lg:inline">© {new Date().getFullYear()} Vodozor</span>
      <span className="flex flex-wrap items-center gap-x-2">
        {LINKS.map((l, i) => (
          <Fragment key={l.link}>
            {i > 0 ? (
              <span aria-hidden="true" className="text-muted">
                ·
              </span>
            ) : null}
            <button type="button" className={linkClass} onClick={() => open(l.link)}>
              {t(l.key)}
            </button>
          </Fragment>
        ))}
      </span>
      <span className="ml-auto flex items-center gap-1">
        <button type="button" className={`${linkClass} px-2`} onClick={() => open("contact")}>
          {t("landing.navbar.contact")}
        </button>
        <ThemeToggle />
        <LanguageSwitcher />
      </span>
    </footer>
  );
}
