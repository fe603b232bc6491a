/** A memory kind as shown: its first underscore becomes a space ("user_pref" → "user pref"). */
export function memoryKindLabel(kind: string): string {
  return kind.replace("_", " ");
}
