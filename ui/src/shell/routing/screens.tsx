import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import { ComingSoon } from "../ComingSoon";
import type { MainScreenId } from "./screenRegistry";

// The screen drawn for each registry entry, loaded on demand. Screens that are not part of this
// version yet stand in as a "coming soon" card under their header title.

const comingSoon = () => Promise.resolve({ default: () => <ComingSoon /> });

export const MAIN_SCREEN_COMPONENTS: Record<MainScreenId, LazyExoticComponent<ComponentType>> = {
  dashboard: lazy(() => import("../dashboard/Dashboard").then((m) => ({ default: m.Dashboard }))),
  settings: lazy(comingSoon),
  diverProfile: lazy(comingSoon),
  conversions: lazy(comingSoon),
  modCalculator: lazy(comingSoon),
  gradientFactors: lazy(comingSoon),
  blending: lazy(comingSoon),
  divePlanner: lazy(comingSoon),
  successiveDives: lazy(comingSoon),
  sacCalculator: lazy(comingSoon),
  rockBottom: lazy(comingSoon),
  adminUsers: lazy(comingSoon),
  adminEmails: lazy(comingSoon),
};
