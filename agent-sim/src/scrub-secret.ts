/** Removes the key, and any bearer token, from a text that may be shown, logged or saved. */
export function scrubSecret(text: string, secret: string | undefined): string {
  let out = text.replace(/\b(Bearer\s+)[^\s"',;]+/gi, "$1[redacted]");
  if (secret && secret.length >= 4) out = out.split(secret).join("[redacted]");
  return out;
}
