// What a failed call left behind, as text for the user: an error's message,
// the host's error text as it is, and any other value as text. A value that
// cannot be made text (its `toString` is no function) shows as JSON, or as
// nothing: the screen reporting a failure must not fail in turn.

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  try {
    return String(error);
  } catch {
    try {
      return JSON.stringify(error) ?? "";
    } catch {
      return "";
    }
  }
}
