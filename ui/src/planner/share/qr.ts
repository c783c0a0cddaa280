// The QR code of a share link: level M, raised to Q or H when the text still fits the smallest
// symbol version that holds it at level M. The encoder picks segment modes and the mask.
import QRCode from "qrcode";

export type QrLevel = "M" | "Q" | "H";

export interface QrMatrix {
  size: number;
  level: QrLevel;
  version: number;
  /** Row-major, 1 for a dark module. */
  dark: (row: number, col: number) => boolean;
}

export function encodeQr(text: string): QrMatrix {
  const base = QRCode.create(text, { errorCorrectionLevel: "M" });
  const version = base.version;
  let chosen: { code: QRCode.QRCode; level: QrLevel } = { code: base, level: "M" };
  for (const level of ["H", "Q"] as const) {
    try {
      chosen = { code: QRCode.create(text, { errorCorrectionLevel: level, version }), level };
      break;
    } catch {
      // Does not fit this version at this level: try the next lower one.
    }
  }
  const { modules } = chosen.code;
  return {
    size: modules.size,
    level: chosen.level,
    version,
    dark: (row, col) => modules.get(row, col) === 1 || (modules.get(row, col) as unknown) === true,
  };
}

/** One SVG path of unit squares, one per dark module (no quiet zone). */
export function qrPath(qr: QrMatrix): string {
  let d = "";
  for (let row = 0; row < qr.size; row++) {
    for (let col = 0; col < qr.size; col++) if (qr.dark(row, col)) d += `M${col} ${row}h1v1h-1z`;
  }
  return d;
}
