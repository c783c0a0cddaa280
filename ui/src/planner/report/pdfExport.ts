// The PDF export: the report rasterised, cut into A4 pages at its section boundaries, handed to the
// window's download facility (the desktop shell saves blob downloads in the download folder).
import { CONTENT_WIDTH, PAGE_MARGIN, pageCapacity, sliceReport, sliceRows } from "./pdfLayout";

/** Where the report's direct blocks start, measured from its top (layout units). */
function sectionBoundaries(report: HTMLElement): number[] {
  const top = report.getBoundingClientRect().top;
  return Array.from(report.children).map((child) => (child as HTMLElement).getBoundingClientRect().top - top);
}

/**
 * The page's style sheets as one text, as they were written. The rasteriser draws a copy of the
 * page in a frame whose linked sheets may not have loaded yet when it draws; this text goes in as a
 * style element. (Rules read back from the page's sheets lose some of their content in WebKit.)
 */
async function pageStyleText(): Promise<string> {
  const sheets = Array.from(document.querySelectorAll<HTMLElement>('link[rel="stylesheet"], style'));
  const texts = await Promise.all(
    sheets.map(async (el) => {
      if (!(el instanceof HTMLLinkElement)) return el.textContent ?? "";
      try {
        const response = await fetch(el.href);
        return response.ok ? await response.text() : "";
      } catch {
        return ""; // Left to the copy's own link.
      }
    }),
  );
  return texts.join("\n");
}

/**
 * Readies the rasteriser's copy of the page: the page's rules, the report in normal flow and
 * visible, and its fonts loaded (text drawn in another font than it was laid out in lands with
 * gaps between the words).
 */
async function prepareCopy(doc: Document, hostKey: string, css: string): Promise<void> {
  const style = doc.createElement("style");
  // The drawing cannot give digits their tabular widths: lay them out as it draws them.
  style.textContent = `${css}\n[data-report-host] * { font-variant-numeric: normal !important; }`;
  const host = doc.querySelector<HTMLElement>(`[data-report-host="${hostKey}"]`);
  if (!host) return;
  // Inside the report's host: WebKit's first copy of a page may not apply rules added to its head.
  host.prepend(style);
  host.style.position = "static";
  host.style.visibility = "visible";
  host.style.zIndex = "auto";
  // Drawings are copied with their computed style, which includes the hidden host's visibility.
  for (const el of Array.from(host.querySelectorAll<SVGElement>("svg, svg *"))) {
    if (el.style.visibility === "hidden") el.style.removeProperty("visibility");
  }
  void host.offsetHeight;
  // WebKit reports the copy's fonts ready before it has fetched them: ask for every face.
  await Promise.all(Array.from(doc.fonts).map((face) => face.load().catch(() => face)));
  await doc.fonts.ready;
}

/** Offers a finished file to the user under `name`. */
export function downloadBlob(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.rel = "noopener";
  a.style.display = "none";
  document.body.appendChild(a);
  a.click();
  a.remove();
  // The download has taken its copy once the click has been handled.
  window.setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/**
 * Rasterises the report (laid out 210 mm wide by its host) at scale 2 and writes the PDF. Throws
 * on any failure; nothing is saved then.
 */
export async function exportReportPdf(host: HTMLElement, report: HTMLElement, fileName: string): Promise<void> {
  const [{ default: html2canvas }, { jsPDF }] = await Promise.all([import("html2canvas-pro"), import("jspdf")]);
  const W = report.offsetWidth;
  const H = report.offsetHeight;
  if (!(W > 0) || !(H > 0)) throw new Error("the report has no layout");
  const boundaries = sectionBoundaries(report);
  const css = await pageStyleText();
  const bitmap = await html2canvas(report, {
    scale: 2,
    useCORS: true,
    allowTaint: true,
    backgroundColor: "#ffffff",
    onclone: (doc) => prepareCopy(doc, host.dataset.reportHost ?? "", css),
  });
  const pdf = new jsPDF({ orientation: "portrait", unit: "mm", format: "a4" });
  const r = bitmap.height / H;
  const slices = sliceReport(H, pageCapacity(W), boundaries);
  slices.forEach((slice, i) => {
    const { top, rows } = sliceRows(slice, r);
    const page = document.createElement("canvas");
    page.width = bitmap.width;
    page.height = Math.max(1, rows);
    const ctx = page.getContext("2d");
    if (!ctx) throw new Error("no 2D drawing context");
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, page.width, page.height);
    ctx.drawImage(bitmap, 0, top, bitmap.width, rows, 0, 0, bitmap.width, rows);
    if (i > 0) pdf.addPage("a4", "portrait");
    const height = (page.height / bitmap.width) * CONTENT_WIDTH;
    pdf.addImage(
      page.toDataURL("image/jpeg", 0.92),
      "JPEG",
      PAGE_MARGIN,
      PAGE_MARGIN,
      CONTENT_WIDTH,
      height,
      undefined,
      "FAST",
    );
  });
  downloadBlob(pdf.output("blob"), fileName);
}
