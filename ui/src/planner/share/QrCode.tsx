import { useMemo } from "react";
import { encodeQr, qrPath } from "./qr";

/** A QR code of `text`: dark squares on white, 200 × 200 units, no quiet zone. */
export function QrCode({ text, label }: { text: string; label: string }) {
  const { size, path } = useMemo(() => {
    const qr = encodeQr(text);
    return { size: qr.size, path: qrPath(qr) };
  }, [text]);
  return (
    <svg
      role="img"
      aria-label={label}
      width={200}
      height={200}
      viewBox={`0 0 ${size} ${size}`}
      shapeRendering="crispEdges"
      data-testid="share-qr"
    >
      <rect width={size} height={size} fill="#FFFFFF" />
      <path d={path} fill="#000000" />
    </svg>
  );
}
