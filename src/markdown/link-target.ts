// How a link target in agent text is read: an external address for the
// browser, or a local file (with an optional line) for the editor.
import { lineToOpen, parseFileRef } from "./file-ref";

const SCHEME = /^([A-Za-z][A-Za-z0-9+.-]*):/;
const DRIVE = /^[A-Za-z]:[\\/]/;
const LINE_FRAGMENT = /^[Ll]?(\d+)$/;

/** The scheme before the first colon, or null; a Windows drive letter is not a scheme. */
export function linkScheme(href: string): string | null {
  if (DRIVE.test(href)) return null;
  const m = SCHEME.exec(href);
  return m ? m[1] : null;
}

export function isExternalLink(href: string): boolean {
  const scheme = linkScheme(href);
  return scheme !== null && scheme.toLowerCase() !== "file";
}

export interface LocalTarget {
  path: string;
  line: number | null;
}

/**
 * The file a local link points at: `src/a.ts#L7` → line 7, `docs/g.md:3#L9`
 * → line 3 (the line written in the path wins over the fragment).
 */
export function parseLocalTarget(href: string): LocalTarget {
  let decoded = href;
  try {
    decoded = decodeURIComponent(href);
  } catch {
    // Malformed escapes: the target is used as written.
  }
  const hash = decoded.indexOf("#");
  const fragmentLine = hash < 0 ? null : LINE_FRAGMENT.exec(decoded.slice(hash + 1));
  const line = fragmentLine ? lineToOpen(fragmentLine[1]) : null;
  const cut = decoded.search(/[?#]/);
  const ref = parseFileRef(cut < 0 ? decoded : decoded.slice(0, cut));
  if (ref) return { path: ref.path, line: lineToOpen(ref.line) ?? line };
  return { path: decoded, line };
}
