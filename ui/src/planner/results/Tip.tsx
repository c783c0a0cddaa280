import { Info } from "lucide-react";

/** An information tip beside a label. */
export function Tip({ text }: { text: string }) {
  return (
    <span className="inline-flex align-middle text-muted" title={text}>
      <Info size={13} aria-hidden="true" />
      <span className="sr-only">{text}</span>
    </span>
  );
}
