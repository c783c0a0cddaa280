// Page arithmetic of the PDF report: A4 portrait in millimetres with 10 mm margins, pages cut at
// section boundaries where one falls inside the page.

export const A4 = { width: 210, height: 297 } as const;
export const PAGE_MARGIN = 10;
export const CONTENT_WIDTH = A4.width - 2 * PAGE_MARGIN;
export const CONTENT_HEIGHT = A4.height - 2 * PAGE_MARGIN;

/** Layout units of report height one page holds, for a report laid out `layoutWidth` units wide. */
export function pageCapacity(layoutWidth: number): number {
  return (CONTENT_HEIGHT * layoutWidth) / CONTENT_WIDTH;
}

export type Slice = readonly [start: number, end: number];

/**
 * Cuts a report of height `height` into page slices of at most `capacity` units: each page ends at
 * the last section boundary inside it, or at the full page when none is (a section taller than a
 * page is cut at the page height).
 */
export function sliceReport(height: number, capacity: number, boundaries: readonly number[]): Slice[] {
  const slices: Slice[] = [];
  if (!(height > 0) || !(capacity > 0)) return slices;
  const sorted = [...boundaries].sort((a, b) => a - b);
  let start = 0;
  while (start < height) {
    const end = start + capacity;
    if (end >= height) {
      slices.push([start, height]);
      break;
    }
    const inside = sorted.filter((b) => b > start && b <= end);
    const cut = inside.length > 0 ? inside[inside.length - 1] : null;
    const next = cut !== null && cut < end ? cut : end;
    slices.push([start, next]);
    start = next;
  }
  return slices;
}

/** The longest name (UTF-8 bytes, before ".pdf") a file gets: well inside every file system's limit. */
export const FILE_NAME_MAX_BYTES = 120;

/**
 * Characters no file name may hold on some file system (path separators, the characters Windows
 * refuses), control characters, and the direction overrides that could make a name read otherwise
 * than it is.
 */
const REFUSED = /[/\\:*?"<>|\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/gu;
const DEVICE_NAMES = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])$/i;

/**
 * The file name of the report: the title with the characters file systems refuse removed, each run
 * of white space made one "-", dots and dashes trimmed from its ends, cut to whole characters within
 * `FILE_NAME_MAX_BYTES`. Letters of every language stay. A title with nothing left is saved as
 * "dive-plan" rather than as a nameless ".pdf".
 */
export function reportFileName(title: string | null): string {
  const cleaned = (title ?? "").normalize("NFC").replace(/\s+/gu, "-").replace(REFUSED, "").replace(/-{2,}/g, "-");
  const encoder = new TextEncoder();
  let stem = "";
  let bytes = 0;
  for (const ch of cleaned) {
    bytes += encoder.encode(ch).length;
    if (bytes > FILE_NAME_MAX_BYTES) break;
    stem += ch;
  }
  stem = stem.replace(/^[.\-]+|[.\-]+$/g, "");
  if (DEVICE_NAMES.test(stem)) stem = `${stem}-plan`;
  return `${stem === "" ? "dive-plan" : stem}.pdf`;
}
