// Plan messages are shown by the shared display rules, so every screen words them alike.
export * from "../../chart/planMessages";
