// The print sections of the report and which of them are offered. The report's plan table uses the
// runtime table's own rows (../results/schedule.ts).
/** The print sections a diver may switch off; the first three sections are always printed. */
export const SWITCHABLE_SECTIONS = [
  "decoSchedule",
  "plannedTanks",
  "gasConsumption",
  "safetyMetrics",
  "planSettings",
  "bailoutAnalysis",
  "contingencies",
] as const;
export type SwitchableSection = (typeof SWITCHABLE_SECTIONS)[number];
export const FIXED_SECTIONS = ["diveParameters", "diveProfile", "divePlanTable"] as const;

/**
 * Whether a switchable section is on: every section is on until switched off, except the
 * contingencies (seven more plans), which are off until switched on.
 */
export const sectionOn = (flags: Record<string, boolean>, key: SwitchableSection) =>
  key === "contingencies" ? flags[key] === true : flags[key] !== false;

/** The switchable sections offered for a circuit and bailout setting. */
export function offeredSections(closed: boolean, bailoutEnabled: boolean): SwitchableSection[] {
  return SWITCHABLE_SECTIONS.filter((key) => {
    if (key === "plannedTanks") return !closed;
    if (key === "bailoutAnalysis") return closed && bailoutEnabled;
    return true;
  });
}
