/** The line under an account form that offers the other form ("No account? Create one"). */
export interface FormSwitchLinkProps {
  question: string;
  action: string;
  onClick(): void;
}

export function FormSwitchLink({ question, action, onClick }: FormSwitchLinkProps) {
  return (
    <p className="text-center text-sm text-muted">
      {question}{" "}
      <button
        type="button"
        onClick={onClick}
        className="focus-ring rounded font-medium text-[var(--vz-accent-text)] hover:underline"
      >
        {action}
      </button>
    </p>
  );
}
