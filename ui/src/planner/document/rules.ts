// Name rules of the save dialog, tested on the trimmed text in the order given. Each answers the
// catalogue key of the refusal, or null for a valid name.

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

export const PLAN_NAME_MAX = 100;

export function planNameError(name: string, savedNames: readonly string[]): string | null {
  const trimmed = name.trim();
  if (trimmed === "") return "plans.save.errors.nameRequired";
  if (trimmed.length < 2) return "plans.save.errors.nameTooShort";
  if (trimmed.length > PLAN_NAME_MAX) return "plans.save.errors.nameTooLong";
  if (savedNames.some((n) => sameName(n, trimmed))) return "plans.save.errors.nameExists";
  return null;
}

export function folderNameError(name: string, folderNames: readonly string[]): string | null {
  const trimmed = name.trim();
  if (trimmed === "") return "plans.save.errors.folderRequired";
  if (trimmed.length < 2) return "plans.save.errors.folderTooShort";
  if (folderNames.some((n) => sameName(n, trimmed))) return "plans.save.errors.folderExists";
  return null;
}
