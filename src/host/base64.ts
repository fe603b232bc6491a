// Binary data crosses the bridge as base64 text: a third more than the bytes,
// where a JSON array of numbers took about four times as much and a long parse.

// Below the engines' limit on the arguments of one call.
const CHUNK = 0x8000;

/** The bytes in base64 (standard alphabet, with padding). */
export function bytesToBase64(bytes: Uint8Array): string {
  const pieces: string[] = [];
  for (let at = 0; at < bytes.length; at += CHUNK) {
    pieces.push(String.fromCharCode(...bytes.subarray(at, at + CHUNK)));
  }
  return btoa(pieces.join(""));
}
