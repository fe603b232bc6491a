// The file extension a pasted image is saved under, from its clipboard type.

const KNOWN: Readonly<Record<string, string>> = {
  "image/jpeg": "jpg",
  "image/png": "png",
  "image/gif": "gif",
  "image/webp": "webp",
  "image/svg+xml": "svg",
};

/** "image/jpeg" → "jpg"; an unknown type keeps the letters and digits of its subtype, or "png". */
export function pastedImageExtension(type: string): string {
  if (Object.hasOwn(KNOWN, type)) return KNOWN[type];
  const subtype = type.slice(type.indexOf("/") + 1).toLowerCase().replace(/[^a-z0-9]/g, "");
  return subtype === "" ? "png" : subtype;
}
