// What the profile feature offers the application frame.
export { AccountSettings } from "./settings/AccountSettings";
export { DiverProfileScreen } from "./diverProfile/DiverProfileScreen";
import { ComingSoon } from "../shell/components/ComingSoon";

export const SavedTanksCard = ComingSoon;
export const SavedDivePlansCard = ComingSoon;
