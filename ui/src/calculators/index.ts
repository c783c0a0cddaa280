// What the calculators feature offers the application frame.
export { BlendingScreen } from "./blending/BlendingScreen";
export { ConversionsScreen } from "./conversions/ConversionsScreen";
export { GasCalculatorScreen } from "./gasCalculator/GasCalculatorScreen";
export { GradientFactorsScreen } from "./gradientFactors/GradientFactorsScreen";
export { RockBottomScreen } from "./rockBottom/RockBottomScreen";
export { SacCalculatorScreen } from "./sac/SacCalculatorScreen";
export { SuccessiveDivesScreen } from "./successiveDives/SuccessiveDivesScreen";
