// Replaying a logged dive: a dive computer's log read locally, seen through the model, compared
// with a plan, and handed to the planner to continue or to follow.
export { ReplayScreen, type LoggedPreviousDive, type ReplanHandoff, type ReplayScreenProps } from "./ReplayScreen";
