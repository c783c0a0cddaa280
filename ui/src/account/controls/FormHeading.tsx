/** The centred title and one-line explanation at the top of an account form or step. */
export function FormHeading({ title, text }: { title: string; text: string }) {
  return (
    <div className="text-center">
      <h2 className="text-xl font-semibold text-fg">{title}</h2>
      <p className="mt-1 text-sm text-muted">{text}</p>
    </div>
  );
}
