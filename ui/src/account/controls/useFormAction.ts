/** The busy flag and failure message of an account form, with the runner of its service calls. */
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { errorMessageFor } from "../client/AccountServiceClient";

export interface FormAction {
  busy: boolean;
  message: string | null;
  setMessage(message: string | null): void;
  /** Clears the message and marks the form busy while `action` runs; a failure becomes the message. */
  run(action: () => Promise<void>): Promise<void>;
  /** A field setter that also clears the message (typing again dismisses the last failure). */
  clearing(setter: (value: string) => void): (value: string) => void;
}

export function useFormAction(): FormAction {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    setMessage(null);
    try {
      await action();
    } catch (error) {
      setMessage(errorMessageFor(error, t));
    } finally {
      setBusy(false);
    }
  };
  const clearing = (setter: (value: string) => void) => (value: string) => {
    setter(value);
    setMessage(null);
  };
  return { busy, message, setMessage, run, clearing };
}
