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

/** Bitmap rows of a slice: first row and row count, at `pixelsPerUnit` bitmap rows per layout unit. */
export function sliceRows(slice: Slice, pixelsPerUnit: number): { top: number; rows: number } {
  return { top: Math.round(slice[0] * pixelsPerUnit), rows: Math.round((slice[1] - slice[0]) * pixelsPerUnit) };
}

/**
 * The file name of the report: the title with everything but ASCII letters, digits, "-", "_" and
 * spaces removed and each run of white space made one "-". A title with nothing left is saved as
 * "dive-plan" rather than as a nameless ".pdf".
 */
export function reportFileName(title: string | null): string {
  const cleaned = (title ?? "").replace(/[^A-Za-z0-9_\- ]/g, "").replace(/\s+/g, "-");
  return `${cleaned === "" ? "dive-plan" : cleaned}.pdf`;
}
