// What a share publishes: the stored plan document less what belongs to its owner alone.
import type { DivePlanResult } from "../../engine/engine";
import { runtimeConfig } from "../../shell/config";
import { platformKind, type PlatformKind } from "../../shell/platform";
import { buildPlanDocument, type PlanDocument } from "../document/planDocument";
import type { PlannerInputs } from "../state/types";

export type SharePayload = Omit<PlanDocument, "folder_id" | "bailout_config" | "previous_dive">;

/** The share's name: the dialog's dive name, else the loaded plan's name, else empty. */
export function shareName(diveName: string, loadedPlanName: string | null): string {
  return diveName.trim() !== "" ? diveName.trim() : (loadedPlanName ?? "");
}

/**
 * The payload for the current plan, or null without a valid result. The folder, the emergency
 * settings, the bailout configuration and the previous-dive link (which names a plan of the
 * owner's account) are left out of the document's own fields. Its `plan_input` is the exact engine
 * request, so the shared view plans the very same dive (bailout and previous-dive tissues included;
 * it names no plan of the account).
 */
export function buildSharePayload(
  inputs: PlannerInputs,
  result: DivePlanResult | null,
  diveName: string,
  loadedPlanName: string | null,
): SharePayload | null {
  const doc = buildPlanDocument(inputs, result, shareName(diveName, loadedPlanName), null);
  if (!doc) return null;
  const { folder_id: _folder, bailout_config: _bailout, previous_dive: _previous, ...rest } = doc;
  const profile = { ...rest.diver_profile };
  delete profile.emergency_analysis_enabled;
  delete profile.emergency_stress_factor;
  return { ...rest, diver_profile: profile };
}

/**
 * Where share links point: the public site the desktop program is configured with; in a browser,
 * the site that serves this interface (it holds the share, whether the public site or a club's
 * own server).
 */
export function shareSiteBaseUrl(): string {
  return platformKind() === "web" ? window.location.origin : runtimeConfig().publicSiteBaseUrl;
}

/** ⟨public site⟩/shared/⟨token⟩ */
export function shareLink(publicSiteBaseUrl: string, token: string): string {
  return `${publicSiteBaseUrl.replace(/\/+$/, "")}/shared/${encodeURIComponent(token)}`;
}

/**
 * Whether the desktop program uses the account service it runs itself on this computer (a loopback
 * address): its share links then open only here. A browser's service is the site it was served from.
 */
export function usesEmbeddedService(platform: PlatformKind, accountServiceBaseUrl: string): boolean {
  if (platform !== "desktop") return false;
  try {
    const host = new URL(accountServiceBaseUrl).hostname;
    return host === "localhost" || host === "[::1]" || host === "::1" || /^127\./.test(host);
  } catch {
    return false;
  }
}
