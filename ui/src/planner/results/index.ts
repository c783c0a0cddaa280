// What the result panels offer the planner screen (and the report, which draws the same chart).
export { PlanResults, type PlanResultsProps } from "./PlanResults";
export { PlanKeyFigures, type PlanKeyFiguresProps } from "./PlanKeyFigures";
export { MessagesPanel, type MessagesPanelProps } from "./MessagesPanel";
export { ProfileChart, type ProfileChartProps, type ChartVariant } from "../../chart/ProfileChart";
export { sampleProfile, chartAxes, type ChartSample } from "../../chart/sampling";
export { keepUnchanged, useKeptUnchanged } from "./keepUnchanged";
