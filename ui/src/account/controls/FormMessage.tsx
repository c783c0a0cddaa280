/** The message box of an account form: one failure text, announced when it appears. */
export function FormMessage({ text }: { text: string | null | undefined }) {
  if (!text) return null;
  return (
    <p
      role="alert"
      className="rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-700 dark:text-red-300"
    >
      {text}
    </p>
  );
}
