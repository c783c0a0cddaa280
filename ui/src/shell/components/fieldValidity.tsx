// Fields holding text that is not a number tell the screen around them, so a screen that computes
// from many fields (the planner) computes nothing while any of them is wrong.
import { createContext, useCallback, useContext, useEffect, useId, useState, type ReactNode } from "react";

type Report = (field: string, invalid: boolean) => void;

const FieldValidityContext = createContext<Report | null>(null);

/** The screen's side: how many fields are invalid now, and the provider its fields report to. */
export function useFieldValidity(): { invalidCount: number; report: Report } {
  const [invalid, setInvalid] = useState<ReadonlySet<string>>(() => new Set());
  const report = useCallback<Report>((field, isInvalid) => {
    setInvalid((current) => {
      if (current.has(field) === isInvalid) return current;
      const next = new Set(current);
      if (isInvalid) next.add(field);
      else next.delete(field);
      return next;
    });
  }, []);
  return { invalidCount: invalid.size, report };
}

/** Provides the report function of `useFieldValidity` to the fields below. */
export function FieldValidityProvider({ report, children }: { report: Report; children: ReactNode }) {
  return <FieldValidityContext.Provider value={report}>{children}</FieldValidityContext.Provider>;
}

/** The field's side: reports whether it holds invalid text, and withdraws when it goes away. */
export function useReportInvalid(invalid: boolean) {
  const report = useContext(FieldValidityContext);
  const field = useId();
  useEffect(() => {
    if (!report) return;
    report(field, invalid);
    return () => report(field, false);
  }, [report, field, invalid]);
}
