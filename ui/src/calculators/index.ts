// What the calculators feature offers the application frame.
import { ComingSoon } from "../shell/components/ComingSoon";

export const ConversionsScreen = ComingSoon;
export const GasCalculatorScreen = ComingSoon;
export const GradientFactorsScreen = ComingSoon;
export const BlendingScreen = ComingSoon;
export const SuccessiveDivesScreen = ComingSoon;
export const SacCalculatorScreen = ComingSoon;
export const RockBottomScreen = ComingSoon;
