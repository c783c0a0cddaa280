// What the planner feature offers the application frame.
export { DivePlanner } from "./DivePlanner";
export { SharedPlanView } from "./share/SharedPlanView";
