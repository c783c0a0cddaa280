import { bridge } from "./platform";

export interface RuntimeConfig {
  accountServiceBaseUrl: string;
  publicSiteBaseUrl: string;
}

export const DEFAULT_PUBLIC_SITE_BASE_URL = "https://vodozor.app";

/** Addresses the interface talks to: given by the desktop shell, otherwise derived from the page. */
export function runtimeConfig(): RuntimeConfig {
  const b = bridge();
  if (b?.config) {
    return {
      accountServiceBaseUrl: b.config.accountServiceBaseUrl,
      publicSiteBaseUrl: b.config.publicSiteBaseUrl,
    };
  }
  return {
    accountServiceBaseUrl: window.location.origin + "/api",
    publicSiteBaseUrl: DEFAULT_PUBLIC_SITE_BASE_URL,
  };
}
