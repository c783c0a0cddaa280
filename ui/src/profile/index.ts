// What the profile feature offers the application frame.
export { AccountSettings } from "./settings/AccountSettings";
export { DiverProfileScreen } from "./diverProfile/DiverProfileScreen";
export { SavedTanksCard } from "./tanks/SavedTanksCard";
export { SavedDivePlansCard } from "./plans/SavedDivePlansCard";
