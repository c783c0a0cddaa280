// The PDF export: the report, laid out in the PDF's own font, read back as text runs, lines and
// outlines and written as A4 pages cut at its section boundaries (real, searchable text with the
// font embedded), then handed to the window's download facility (the desktop shell saves blob
// downloads in the download folder and says where).
import type { GState as PdfGState, jsPDF as JsPdf } from "jspdf";
import regularFontUrl from "dejavu-fonts-ttf/ttf/DejaVuSans.ttf?url";
import boldFontUrl from "dejavu-fonts-ttf/ttf/DejaVuSans-Bold.ttf?url";
import { announceNextDownload } from "./downloadNotice";
import { CONTENT_WIDTH, PAGE_MARGIN, pageCapacity, sliceReport, type Slice } from "./pdfLayout";
import { reportScene, type Rgba, type SceneItem } from "./pdfScene";
import type { PathOp } from "./svgPath";

/** The family the report is laid out in while it is written, so the PDF's runs fit their places. */
const LAYOUT_FAMILY = "Vodozor Report Sans";
const PDF_FAMILY = "DejaVuSans";
const PT_PER_MM = 72 / 25.4;

/** Where the report's direct blocks start, measured from its top (layout units). */
function sectionBoundaries(report: HTMLElement): number[] {
  const top = report.getBoundingClientRect().top;
  return Array.from(report.children).map((child) => (child as HTMLElement).getBoundingClientRect().top - top);
}

/**
 * Offers a finished file to the user under `name`. The desktop window saves it in the download
 * folder and then says where.
 */
export function downloadBlob(blob: Blob, name: string): void {
  announceNextDownload();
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

interface FontFiles {
  regular: ArrayBuffer;
  bold: ArrayBuffer;
}

let fontFiles: Promise<FontFiles> | null = null;

/** The two font files, fetched on the first export and kept for the next. */
function loadFontFiles(): Promise<FontFiles> {
  if (!fontFiles) {
    const get = async (url: string) => {
      const response = await fetch(url);
      if (!response.ok) throw new Error(`font ${url}: HTTP ${response.status}`);
      return response.arrayBuffer();
    };
    fontFiles = Promise.all([get(regularFontUrl), get(boldFontUrl)]).then(([regular, bold]) => ({ regular, bold }));
    fontFiles.catch(() => {
      fontFiles = null; // Tried again on the next export.
    });
  }
  return fontFiles;
}

/** The fonts as faces of the page, for laying the report out in them. */
async function addLayoutFaces(files: FontFiles): Promise<FontFace[]> {
  const faces = [
    new FontFace(LAYOUT_FAMILY, files.regular.slice(0), { weight: "100 500" }),
    new FontFace(LAYOUT_FAMILY, files.bold.slice(0), { weight: "600 900" }),
  ];
  await Promise.all(faces.map((face) => face.load()));
  for (const face of faces) document.fonts.add(face);
  return faces;
}

function binaryString(buffer: ArrayBuffer): string {
  const bytes = new Uint8Array(buffer);
  let out = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    out += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return out;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Writes the scene's items that touch `slice` on the current page, `scale` mm per layout unit. */
function drawPage(pdf: JsPdf, items: SceneItem[], slice: Slice, scale: number): void {
  const X = (x: number) => PAGE_MARGIN + x * scale;
  const Y = (y: number) => PAGE_MARGIN + (y - slice[0]) * scale;
  const gStates = new Map<string, PdfGState>();
  const setOpacity = (fill: number, stroke: number) => {
    const key = `${fill.toFixed(3)}/${stroke.toFixed(3)}`;
    let state = gStates.get(key);
    if (!state) {
      state = new (pdf as unknown as { GState: new (o: object) => PdfGState }).GState({
        opacity: fill,
        "stroke-opacity": stroke,
      });
      gStates.set(key, state);
    }
    pdf.setGState(state);
  };
  const fillColor = (c: Rgba) => pdf.setFillColor(c.r, c.g, c.b);
  const strokeColor = (c: Rgba) => pdf.setDrawColor(c.r, c.g, c.b);
  const pathOf = (ops: PathOp[]) =>
    ops.map((o) => {
      switch (o.op) {
        case "M":
          return { op: "m", c: [X(o.x), Y(o.y)] };
        case "L":
          return { op: "l", c: [X(o.x), Y(o.y)] };
        case "C":
          return { op: "c", c: [X(o.x1), Y(o.y1), X(o.x2), Y(o.y2), X(o.x), Y(o.y)] };
        default:
          return { op: "h", c: [] };
      }
    });

  // Only what falls on this page's part of the report; the rest is cut off at the margins.
  pdf.saveGraphicsState();
  pdf.rect(PAGE_MARGIN, PAGE_MARGIN, CONTENT_WIDTH, (slice[1] - slice[0]) * scale, null);
  pdf.clip();
  pdf.discardPath();
  const [from, to] = slice;
  for (const item of items) {
    switch (item.kind) {
      case "box":
        if (item.y >= to || item.y + item.h <= from) continue;
        setOpacity(item.fill.a, 1);
        fillColor(item.fill);
        if (item.radius > 0) {
          const r = Math.min(item.radius, item.w / 2, item.h / 2) * scale;
          pdf.roundedRect(X(item.x), Y(item.y), item.w * scale, item.h * scale, r, r, "F");
        } else {
          pdf.rect(X(item.x), Y(item.y), item.w * scale, item.h * scale, "F");
        }
        break;
      case "line":
        if (Math.max(item.y1, item.y2) < from || Math.min(item.y1, item.y2) > to) continue;
        setOpacity(1, item.color.a);
        strokeColor(item.color);
        pdf.setLineWidth(item.width * scale);
        pdf.setLineDashPattern([], 0);
        pdf.line(X(item.x1), Y(item.y1), X(item.x2), Y(item.y2));
        break;
      case "shape": {
        if (item.top > to || item.bottom < from || item.ops.length === 0) continue;
        setOpacity(item.fill?.a ?? 1, item.stroke?.a ?? 1);
        if (item.fill) fillColor(item.fill);
        if (item.stroke) {
          strokeColor(item.stroke);
          pdf.setLineWidth(item.width * scale);
          pdf.setLineDashPattern(
            item.dash.map((d) => d * scale),
            0,
          );
        }
        pdf.path(pathOf(item.ops) as never);
        if (item.fill && item.stroke) pdf.fillStroke();
        else if (item.fill) pdf.fill();
        else pdf.stroke();
        break;
      }
      case "text": {
        // A run belongs to the page its base line is on.
        if (item.y < from || item.y >= to) continue;
        setOpacity(item.color.a, 1);
        pdf.setFont(PDF_FAMILY, item.bold ? "bold" : "normal");
        let size = item.size * scale * PT_PER_MM;
        pdf.setFontSize(size);
        const natural = pdf.getTextWidth(item.text);
        const room = item.w * scale;
        // Laid out in the same font, a run fits its place; guard against rounding all the same.
        if (natural > room * 1.01 && room > 0) {
          size *= room / natural;
          pdf.setFontSize(size);
        }
        pdf.setTextColor(item.color.r, item.color.g, item.color.b);
        pdf.text(item.text, X(item.x), Y(item.y), { baseline: "alphabetic" });
        break;
      }
    }
  }
  pdf.restoreGraphicsState();
}

/**
 * Writes the report (laid out 210 mm wide by its hidden host) as a PDF and offers it for download. The
 * report is laid out in the PDF's font while it is read, then given back its own. Throws on any
 * failure; nothing is saved then.
 */
export async function exportReportPdf(report: HTMLElement, fileName: string): Promise<void> {
  const [{ jsPDF }, files] = await Promise.all([import("jspdf"), loadFontFiles()]);
  const faces = await addLayoutFaces(files);
  const previousFamily = report.style.fontFamily;
  try {
    report.style.fontFamily = `"${LAYOUT_FAMILY}"`;
    await nextFrame();
    await nextFrame();
    const W = report.offsetWidth;
    const H = report.offsetHeight;
    if (!(W > 0) || !(H > 0)) throw new Error("the report has no layout");
    const boundaries = sectionBoundaries(report);
    const items = reportScene(report);
    const pdf = new jsPDF({
      orientation: "portrait",
      unit: "mm",
      format: "a4",
      compress: true,
      putOnlyUsedFonts: true,
    });
    pdf.addFileToVFS("DejaVuSans.ttf", binaryString(files.regular));
    pdf.addFileToVFS("DejaVuSans-Bold.ttf", binaryString(files.bold));
    pdf.addFont("DejaVuSans.ttf", PDF_FAMILY, "normal", undefined, "Identity-H");
    pdf.addFont("DejaVuSans-Bold.ttf", PDF_FAMILY, "bold", undefined, "Identity-H");
    pdf.setFont(PDF_FAMILY, "normal");
    const scale = CONTENT_WIDTH / W;
    const slices = sliceReport(H, pageCapacity(W), boundaries);
    slices.forEach((slice, i) => {
      if (i > 0) pdf.addPage("a4", "portrait");
      drawPage(pdf, items, slice, scale);
    });
    downloadBlob(pdf.output("blob"), fileName);
  } finally {
    report.style.fontFamily = previousFamily;
    for (const face of faces) document.fonts.delete(face);
  }
}
