import { useEffect, useId, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { FileDown, Printer } from "lucide-react";
import { useAuth } from "../../account/session/AuthSession";
import type { DivePlanResult } from "../../engine/engine";
import { ModalDialog } from "../../shell/ModalDialog";
import { Button, Switch, Tabs, TextField } from "../../shell/components";
import { runtimeConfig } from "../../shell/config";
import { bridge, platformKind } from "../../shell/platform";
import { showToast } from "../../shell/toast";
import { planClient } from "../document/planService";
import { buildPlanFile, planFileName } from "../planFile/planFile";
import { buildPlanInput } from "../state/request";
import { copyText } from "../share/clipboard";
import { ShareTab } from "../share/ShareTab";
import { buildSharePayload, shareLink, shareSiteBaseUrl, usesEmbeddedService } from "../share/sharePayload";
import type { ExportState, LoadedPlan, PlannerInputs } from "../state/types";
import { PlanReport } from "./PlanReport";
import { downloadBlob, exportReportPdf } from "./pdfExport";
import { reportFileName } from "./pdfLayout";
import { FIXED_SECTIONS, SWITCHABLE_SECTIONS, offeredSections, sectionOn, type SwitchableSection } from "./reportRows";

export interface ShareExportDialogProps {
  open: boolean;
  onClose: () => void;
  inputs: PlannerInputs;
  result: DivePlanResult | null;
  loadedPlan: LoadedPlan;
  exportState: ExportState;
  onExportChange: (changes: Partial<ExportState>) => void;
  /** The tab shown; the screen keeps it while the dialog is closed. */
  tab: ShareExportTab;
  onTabChange: (tab: ShareExportTab) => void;
  /**
   * A print was started from this dialog and the plan has not changed since: the hidden report
   * stays drawn for the window to print.
   */
  printPending: boolean;
  /** Called as a print starts. */
  onPrint: () => void;
}

export type ShareExportTab = "print" | "pdf" | "share" | "qr";
const COPIED_MS = 2000;
const PRINT_DELAY_MS = 100;

const SECTION_LABEL: Record<string, string> = {
  diveParameters: "plans.report.diveParameters",
  diveProfile: "plans.report.diveProfile",
  divePlanTable: "plans.report.divePlan",
  decoSchedule: "plans.report.decoSchedule",
  plannedTanks: "plans.report.tanks",
  gasConsumption: "plans.report.gasConsumption",
  safetyMetrics: "plans.report.safetyMetrics",
  planSettings: "plans.report.planSettings",
  bailoutAnalysis: "plans.report.bailoutAnalysis",
  contingencies: "contingencies.title",
};

/** Asks the window to print: the desktop shell's print operation, or the browser's. */
function printWindow(): void {
  const b = bridge();
  if (b) {
    b.invoke("print").catch((error: unknown) => console.error("Failed to print:", error));
  } else {
    window.print();
  }
}

// Printing shows the report alone on A4 with 10 mm margins, in light colours on white.
const PRINT_CSS = `
@media print {
  @page { size: A4 portrait; margin: 10mm; }
  html, body { background: #ffffff !important; color-scheme: light; }
  body > *:not([data-report-host]) { display: none !important; }
  [data-report-host] { position: static !important; visibility: visible !important; width: auto !important; z-index: auto !important; }
  [data-report-host] * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  [data-report-host] .plan-report { padding: 0; }
  [data-report-host] [data-report-section] { break-inside: avoid; }
  [data-report-host] [data-testid="profile-chart"] svg { width: 100% !important; height: auto !important; }
}`;

/** "Share / Export": print, PDF, share link and QR code of the computed plan. */
export function ShareExportDialog({
  open,
  onClose,
  inputs,
  result,
  loadedPlan,
  exportState,
  onExportChange,
  tab,
  onTabChange,
  printPending,
  onPrint,
}: ShareExportDialogProps) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const [exporting, setExporting] = useState(false);
  const [sharing, setSharing] = useState(false);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<number | undefined>(undefined);
  const hostId = useId();
  const reportRef = useRef<HTMLDivElement>(null);

  useEffect(() => () => window.clearTimeout(copiedTimer.current), []);

  const valid = !!result && result.isValid;
  const closed = inputs.circuitType === "closed";
  const offered = offeredSections(closed, inputs.bailout.enabled);
  const flags = exportState.printSections;
  const diveName = exportState.diveName;
  const title = diveName.trim() !== "" ? diveName.trim() : loadedPlan.name;
  const link = exportState.shareLink;

  const markCopied = () => {
    setCopied(true);
    window.clearTimeout(copiedTimer.current);
    copiedTimer.current = window.setTimeout(() => setCopied(false), COPIED_MS);
  };

  const close = () => {
    window.clearTimeout(copiedTimer.current);
    setCopied(false);
    onExportChange({ shareLink: null });
    onClose();
  };

  const setAll = (on: boolean) =>
    onExportChange({ printSections: Object.fromEntries(SWITCHABLE_SECTIONS.map((key) => [key, on])) });

  const print = () => {
    onPrint();
    close();
    window.setTimeout(printWindow, PRINT_DELAY_MS);
  };

  const exportPdf = async () => {
    const report = reportRef.current;
    if (!valid || !report) return;
    setExporting(true);
    try {
      await exportReportPdf(report, reportFileName(title ?? null));
      setExporting(false);
      close();
    } catch (error) {
      console.error("Failed to export PDF:", error);
      showToast(t("plans.export.saveFailed"), "error");
      setExporting(false);
    }
  };

  const generate = async () => {
    if (!token || !valid) return;
    const payload = buildSharePayload(inputs, result, diveName, loadedPlan.name);
    if (!payload) return;
    setSharing(true);
    try {
      const shareToken = await planClient.sharePlan(token, payload);
      const url = shareLink(shareSiteBaseUrl(), shareToken);
      onExportChange({ shareLink: url });
      if (await copyText(url)) markCopied();
    } catch (error) {
      console.error("Failed to share plan:", error);
    } finally {
      setSharing(false);
    }
  };

  // The plan file, offered instead of a link when links could open only on this computer.
  const exportPlanFile = () => {
    if (!valid || !result) return;
    const name = title ?? t("planFile.defaultName");
    let file;
    try {
      file = buildPlanFile(inputs, { input: buildPlanInput(inputs), result }, name);
    } catch (error) {
      console.error("Failed to build the plan file:", error);
      return;
    }
    if (!file) return;
    downloadBlob(new Blob([JSON.stringify(file, null, 2)], { type: "application/json" }), planFileName(name));
  };

  const copy = async () => {
    if (link && (await copyText(link))) markCopied();
  };

  const share = () => {
    if (!link || typeof navigator.share !== "function") return;
    const name = title ?? t("plans.share.defaultName");
    navigator
      .share({ title: t("plans.share.shareTitle", { name }), text: t("plans.share.shareText"), url: link })
      .catch(() => undefined);
  };

  const sectionsPanel = (action: "print" | "pdf") => (
    <div className="flex flex-col gap-4">
      <TextField
        label={`${t("plans.export.diveName")} (${t("plans.export.optional")})`}
        placeholder={t("plans.export.diveNamePlaceholder")}
        value={diveName}
        onChange={(e) => onExportChange({ diveName: e.target.value })}
      />
      <div className="flex flex-col gap-2">
        <ul className="flex flex-col gap-1 text-sm">
          {FIXED_SECTIONS.map((key) => (
            <li key={key} className="flex items-center gap-2 text-muted">
              <span aria-hidden="true">✓</span>
              {t(SECTION_LABEL[key])}
            </li>
          ))}
        </ul>
        <div className="flex gap-2">
          <Button size="sm" onClick={() => setAll(true)}>
            {t("plans.export.selectAll")}
          </Button>
          <Button size="sm" onClick={() => setAll(false)}>
            {t("plans.export.deselectAll")}
          </Button>
        </div>
        <div className="grid grid-cols-1 gap-2 sm:grid-cols-2">
          {offered.map((key: SwitchableSection) => (
            <Switch
              key={key}
              checked={sectionOn(flags, key)}
              label={t(SECTION_LABEL[key])}
              onChange={(on) => onExportChange({ printSections: { ...flags, [key]: on } })}
            />
          ))}
        </div>
      </div>
      <div className="flex justify-end">
        {action === "print" ? (
          <Button variant="primary" icon={<Printer size={16} aria-hidden="true" />} onClick={print} disabled={!valid}>
            {t("plans.export.print")}
          </Button>
        ) : (
          <Button
            variant="primary"
            icon={<FileDown size={16} aria-hidden="true" />}
            onClick={() => void exportPdf()}
            disabled={!valid || exporting}
            data-testid="export-pdf"
          >
            {exporting ? t("plans.export.loading") : t("plans.export.exportPdf")}
          </Button>
        )}
      </div>
    </div>
  );

  const local = usesEmbeddedService(platformKind(), runtimeConfig().accountServiceBaseUrl);
  const shareTab = (kind: "link" | "qr") => (
    <ShareTab
      kind={kind}
      link={link}
      busy={sharing}
      canGenerate={!!token && valid}
      copied={copied}
      localOnly={local}
      onExportPlanFile={valid ? exportPlanFile : undefined}
      onGenerate={() => void generate()}
      onCopy={() => void copy()}
      onShare={share}
    />
  );

  // The hidden report that printing and the PDF use: built only while the dialog is open or a print
  // is pending (a print dialog is modal, so no edit happens while it shows), so typing in the
  // planner does not redraw a second copy of the plan.
  const host =
    valid && result && (open || printPending)
      ? createPortal(
          <div
            data-report-host={hostId}
            aria-hidden="true"
            style={{
              position: "fixed",
              left: 0,
              top: 0,
              width: "210mm",
              zIndex: -1,
              visibility: "hidden",
              pointerEvents: "none",
            }}
          >
            <style>{PRINT_CSS}</style>
            <PlanReport
              ref={reportRef}
              inputs={inputs}
              result={result}
              title={title ?? null}
              sections={flags}
              now={new Date()}
            />
          </div>,
          document.body,
        )
      : null;

  return (
    <>
      {host}
      <ModalDialog open={open && valid} onClose={close} title={t("plans.export.title")} size="large">
        <Tabs
          tabs={[
            { id: "print", label: t("plans.export.tabPrint") },
            { id: "pdf", label: t("plans.export.tabPdf") },
            { id: "share", label: t("plans.export.tabShare") },
            { id: "qr", label: t("plans.export.tabQr") },
          ]}
          active={tab}
          onChange={(id) => onTabChange(id as ShareExportTab)}
          label={t("plans.export.title")}
        >
          {tab === "print" ? sectionsPanel("print") : null}
          {tab === "pdf" ? sectionsPanel("pdf") : null}
          {tab === "share" ? shareTab("link") : null}
          {tab === "qr" ? shareTab("qr") : null}
        </Tabs>
      </ModalDialog>
    </>
  );
}
