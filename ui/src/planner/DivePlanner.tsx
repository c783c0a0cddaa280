import { ComingSoon } from "../shell/components/ComingSoon";

/** The dive planner workspace. */
export function DivePlanner() {
  return <ComingSoon />;
}
