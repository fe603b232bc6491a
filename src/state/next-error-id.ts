// One counter for the whole program: error ids must stay distinct across tabs,
// and two errors can land within the same millisecond.
let counter = 0;

/** A fresh error id: "err-", the time in base 36, "-", and the program-wide counter. */
export function nextErrorId(now: number = Date.now()): string {
  counter += 1;
  return `err-${now.toString(36)}-${counter}`;
}
