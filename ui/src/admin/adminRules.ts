/** Display rules of the administration console: badges, e-mail types, dates, the search delay. */
/** Service code of a refusal to deactivate or delete a superuser or the administrator's own account. */
export const PROTECTED_ACCOUNT = "protected_account";

/** Delay between the last keystroke in a search field and the search. */
export const SEARCH_DELAY_MS = 400;

export type BadgeColour = "blue" | "amber" | "green" | "red" | "purple" | "indigo" | "orange" | "grey";

const STATUS_COLOURS: Record<string, BadgeColour> = {
  sent: "blue",
  processed: "blue",
  deferred: "amber",
  delivered: "green",
  bounce: "red",
  dropped: "red",
  spamreport: "red",
  open: "purple",
  click: "indigo",
  unsubscribe: "orange",
};

const TYPE_COLOURS: Record<string, BadgeColour> = {
  verification: "blue",
  password_reset: "amber",
  email_change: "purple",
  warning: "red",
};

export const statusColour = (status: string): BadgeColour => STATUS_COLOURS[status] ?? "grey";
export const emailTypeColour = (type: string): BadgeColour => TYPE_COLOURS[type] ?? "grey";

/** An e-mail type for display: its first underscore as a space; in dialogs each word capitalised. */
export function emailTypeLabel(type: string, capitalised: boolean): string {
  const spaced = type.replace("_", " ");
  return capitalised ? spaced.replace(/(^|\s)(\S)/g, (_, gap: string, c: string) => gap + c.toUpperCase()) : spaced;
}

/** The letter standing in for a missing picture: the name's first, else the e-mail's, upper case. */
export function initialOf(user: { name?: string; email?: string }): string {
  return (user.name || user.email || "?").charAt(0).toUpperCase();
}

export function localDate(iso: string | null | undefined, language: string): string {
  if (!iso) return "";
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? iso : date.toLocaleDateString(language);
}

export function localDateTime(iso: string | null | undefined, language: string): string {
  if (!iso) return "";
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? iso : date.toLocaleString(language);
}
