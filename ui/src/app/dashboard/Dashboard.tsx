import { SavedDivePlansCard, SavedTanksCard } from "../../profile";

/** The dashboard grid: saved dive plans first, then saved tanks; one column when narrow. */
export function Dashboard() {
  return (
    <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
      <SavedDivePlansCard />
      <SavedTanksCard />
    </div>
  );
}
