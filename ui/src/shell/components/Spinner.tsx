export function Spinner({ label, size = 24 }: { label?: string; size?: number }) {
  return (
    <span role="status" className="inline-flex items-center gap-2 text-muted">
      <span className="spinner" style={{ width: size, height: size }} aria-hidden="true" />
      {label ? <span className="text-sm">{label}</span> : <span className="sr-only">…</span>}
    </span>
  );
}
