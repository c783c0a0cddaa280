import { FileDown, FileUp } from "lucide-react";
import { useRef, type Dispatch } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "../../shell/components/Button";
import { showToast } from "../../shell/toast";
import { documentName, inputsFromPlanDocument } from "../document/planDocument";
import { changedInputs } from "../document/planService";
import { downloadBlob } from "../report/pdfExport";
import type { PlannerAction } from "../state/reducer";
import type { PlannerState } from "../state/types";
import { buildPlanFile, planFileName, readPlanFileText } from "./planFile";

/**
 * "Export plan file" and "Import plan file": a plan kept without an account, mailed to a buddy or
 * handed to vodozor-cli. A file that cannot be imported changes nothing and says why.
 */
export function PlanFileActions({ state, dispatch }: { state: PlannerState; dispatch: Dispatch<PlannerAction> }) {
  const { t } = useTranslation();
  const picker = useRef<HTMLInputElement>(null);
  const computed = state.computed ?? null;
  const canExport = Boolean(computed?.result.isValid);

  const exportFile = () => {
    const name = state.loadedPlan.name ?? t("planFile.defaultName");
    const file = buildPlanFile(state, computed, name);
    if (!file) return;
    downloadBlob(new Blob([JSON.stringify(file, null, 2)], { type: "application/json" }), planFileName(name));
  };

  const importFile = async (chosen: File | undefined) => {
    if (!chosen) return;
    let text: string;
    try {
      text = await chosen.text();
    } catch (error) {
      console.error("Failed to read plan file:", error);
      showToast(t("planFile.problems.not_a_plan"), "error");
      return;
    }
    const reading = readPlanFileText(text);
    if ("problem" in reading) {
      showToast(t(`planFile.problems.${reading.problem}`), "error");
      return;
    }
    const next = inputsFromPlanDocument(reading.document, state);
    dispatch({ type: "loadSnapshot", snapshot: changedInputs(state, next) });
    dispatch({ type: "setLoadedPlan", loadedPlan: { id: null, name: documentName(reading.document), folderId: null } });
    showToast(t("planFile.imported"), "success");
  };

  return (
    <div className="flex flex-wrap justify-end gap-2" data-testid="plan-file-actions">
      <Button size="sm" icon={<FileDown size={16} aria-hidden="true" />} disabled={!canExport} onClick={exportFile}>
        {t("planFile.export")}
      </Button>
      <Button size="sm" icon={<FileUp size={16} aria-hidden="true" />} onClick={() => picker.current?.click()}>
        {t("planFile.import")}
      </Button>
      <input
        ref={picker}
        type="file"
        accept=".json,application/json"
        className="hidden"
        data-testid="plan-file-input"
        aria-label={t("planFile.import")}
        onChange={(event) => {
          const chosen = event.target.files?.[0];
          event.target.value = "";
          void importFile(chosen);
        }}
      />
    </div>
  );
}
