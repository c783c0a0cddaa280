import { DiveParametersPanel } from "../shared/EnvironmentSettings";
import { BestMixPanel, EadPanel, EndPanel, ModPanel } from "./panels";
import { useGasCalculator } from "./useGasCalculator";

/** MOD, best mix, EAD and END of one dive environment, recomputed as the user types. */
export function GasCalculatorScreen() {
  const { draft, dispatch, results } = useGasCalculator();
  return (
    <div className="flex flex-col gap-4">
      <DiveParametersPanel
        environment={draft.environment}
        onChange={(environment) => dispatch({ type: "environment", environment })}
      />
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <ModPanel draft={draft} dispatch={dispatch} figure={results.mod} />
        <BestMixPanel draft={draft} dispatch={dispatch} result={results.bestMix} />
        <EadPanel draft={draft} dispatch={dispatch} figure={results.ead} />
        <EndPanel draft={draft} dispatch={dispatch} figure={results.end} />
      </div>
    </div>
  );
}
