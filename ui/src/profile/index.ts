// What the profile feature offers the application frame.
import { ComingSoon } from "../shell/components/ComingSoon";

export const AccountSettings = ComingSoon;
export const DiverProfileScreen = ComingSoon;
export const SavedTanksCard = ComingSoon;
export const SavedDivePlansCard = ComingSoon;
