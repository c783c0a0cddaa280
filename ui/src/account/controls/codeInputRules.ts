/**
 * Editing rules of the six-box code field, as pure functions over the value text. The value is the
 * boxes' digits joined with empty boxes dropped, so digits always fill the boxes from the left.
 */

export function boxesOf(value: string, length: number): string[] {
  return Array.from({ length }, (_, i) => value[i] ?? "");
}

function join(boxes: string[]): string {
  return boxes.join("");
}

export interface Edit {
  value: string;
  /** Box to focus afterwards, or null to keep the focus where it is. */
  focus: number | null;
}

/** Typing into box `index`: keeps only the last digit typed. */
export function typeInto(value: string, length: number, index: number, typed: string): Edit {
  const digits = typed.replace(/\D/g, "");
  const digit = digits.slice(-1);
  const boxes = boxesOf(value, length);
  boxes[index] = digit;
  return { value: join(boxes), focus: digit && index < length - 1 ? index + 1 : null };
}

/** Backspace: clears a filled box, or from an empty box clears the previous one and moves there. */
export function backspaceAt(value: string, length: number, index: number): Edit {
  const boxes = boxesOf(value, length);
  if (boxes[index] === "" && index > 0) {
    boxes[index - 1] = "";
    return { value: join(boxes), focus: index - 1 };
  }
  boxes[index] = "";
  return { value: join(boxes), focus: null };
}

export function deleteAt(value: string, length: number, index: number): Edit {
  const boxes = boxesOf(value, length);
  boxes[index] = "";
  return { value: join(boxes), focus: null };
}

/** Pasting replaces the whole value with the first `length` digits of the pasted text. */
export function paste(text: string, length: number): Edit {
  const digits = text.replace(/\D/g, "").slice(0, length);
  return { value: digits, focus: Math.min(digits.length, length - 1) };
}
