import type { ComponentType } from "react";
import {
  ArrowLeftRight,
  Calculator,
  Gauge,
  History,
  LayoutDashboard,
  Layers,
  LifeBuoy,
  Map,
  Repeat,
  Settings,
  ShieldCheck,
  User,
  Wind,
  type LucideIcon,
} from "lucide-react";

// The one table of the screens inside the signed-in layout. A row says where the screen lives, which
// title and icon the header shows, whether (and where) the sidebar lists it, who may see it, and how
// its code is loaded. Rows are in header-title order: the first row whose path the location contains
// names the title, and the dashboard's row is the title of anything else.

export type MainScreenId =
  | "dashboard"
  | "settings"
  | "diverProfile"
  | "conversions"
  | "modCalculator"
  | "gradientFactors"
  | "blending"
  | "divePlanner"
  | "replay"
  | "successiveDives"
  | "sacCalculator"
  | "rockBottom"
  | "adminUsers"
  | "adminEmails";

export type ScreenGuard = "signedIn" | "superuser";

export interface ScreenRow {
  id: MainScreenId;
  path: string;
  /** Catalogue key of the header title and the sidebar label. */
  key: string;
  icon: LucideIcon;
  /** Listed in the sidebar, in table order; a separator may follow the entry. */
  sidebar?: "entry" | "entryThenSeparator";
  guard: ScreenGuard;
  load: () => Promise<ComponentType>;
}

export const SCREENS: readonly ScreenRow[] = [
  {
    id: "dashboard",
    path: "/dashboard",
    key: "navigation.dashboard",
    icon: LayoutDashboard,
    sidebar: "entryThenSeparator",
    guard: "signedIn",
    load: () => import("../dashboard/Dashboard").then((m) => m.Dashboard),
  },
  {
    id: "settings",
    path: "/settings",
    key: "navigation.account",
    icon: Settings,
    guard: "signedIn",
    load: () => import("../../profile").then((m) => m.AccountSettings),
  },
  {
    id: "diverProfile",
    path: "/diver-profile",
    key: "navigation.diverProfile",
    icon: User,
    guard: "signedIn",
    load: () => import("../../profile").then((m) => m.DiverProfileScreen),
  },
  {
    id: "conversions",
    path: "/conversions",
    key: "navigation.conversions",
    icon: ArrowLeftRight,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../calculators").then((m) => m.ConversionsScreen),
  },
  {
    id: "modCalculator",
    path: "/mod-calculator",
    key: "navigation.modEadEnd",
    icon: Calculator,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../calculators").then((m) => m.GasCalculatorScreen),
  },
  {
    id: "gradientFactors",
    path: "/gradient-factors",
    key: "navigation.gradientFactors",
    icon: Layers,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../calculators").then((m) => m.GradientFactorsScreen),
  },
  {
    id: "blending",
    path: "/blending",
    key: "navigation.gasBlending",
    icon: Wind,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../calculators").then((m) => m.BlendingScreen),
  },
  {
    id: "divePlanner",
    path: "/dive-planner",
    key: "navigation.divePlanner",
    icon: Map,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../planner").then((m) => m.DivePlanner),
  },
  {
    id: "replay",
    path: "/replay",
    key: "navigation.replay",
    icon: History,
    sidebar: "entry",
    guard: "signedIn",
    // The frame's wrapper hands the screen's replans and previous dives to the planner.
    load: () => import("./ReplayRoute").then((m) => m.ReplayRoute),
  },
  {
    id: "successiveDives",
    path: "/successive-dives",
    key: "navigation.successiveDives",
    icon: Repeat,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../calculators").then((m) => m.SuccessiveDivesScreen),
  },
  {
    id: "sacCalculator",
    path: "/sac-calculator",
    key: "navigation.sacCalculator",
    icon: Gauge,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../calculators").then((m) => m.SacCalculatorScreen),
  },
  {
    id: "rockBottom",
    path: "/rock-bottom",
    key: "navigation.rockBottom",
    icon: LifeBuoy,
    sidebar: "entry",
    guard: "signedIn",
    load: () => import("../../calculators").then((m) => m.RockBottomScreen),
  },
  {
    id: "adminUsers",
    path: "/admin/users",
    key: "navigation.adminUsers",
    icon: ShieldCheck,
    guard: "superuser",
    load: () => import("../../admin").then((m) => m.AdminUsers),
  },
  {
    id: "adminEmails",
    path: "/admin/emails",
    key: "navigation.adminEmails",
    icon: ShieldCheck,
    guard: "superuser",
    load: () => import("../../admin").then((m) => m.AdminEmails),
  },
];
