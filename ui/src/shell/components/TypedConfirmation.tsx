/**
 * The typed word that confirms an irreversible deletion. The word is a catalogue entry of its own and
 * the instruction above the field names it through a placeholder, so in every language the word the
 * user is told to type is the word that is accepted.
 */
import { useTranslation } from "react-i18next";
import { TextField } from "./TextField";

export const CONFIRMATION_WORD_KEY = "common.deleteConfirmWord";

/** The confirmation word of the current language. */
export function confirmationWord(t: (key: string) => string): string {
  return t(CONFIRMATION_WORD_KEY);
}

/** The entry equals the word: same letters, same case (composed and decomposed accents alike). */
export function confirmsWith(entry: string, word: string): boolean {
  return word !== "" && entry.normalize("NFC") === word.normalize("NFC");
}

export interface TypedConfirmationProps {
  /** Catalogue key of the instruction; it receives the word as {{word}}. */
  instructionKey: string;
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
}

export function TypedConfirmation({ instructionKey, value, onChange, disabled }: TypedConfirmationProps) {
  const { t } = useTranslation();
  const word = confirmationWord(t);
  return (
    <TextField
      label={t(instructionKey, { word })}
      placeholder={word}
      value={value}
      autoComplete="off"
      spellCheck={false}
      disabled={disabled}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
