// Every link and image target in agent text passes this filter before it is
// drawn. A target is kept when it has no scheme (no colon, or its first colon
// comes after the first "/", "?" or "#") or when its scheme is http, https,
// irc, ircs, mailto or xmpp in any case; anything else (javascript:, vbscript:,
// data:, file:, a Windows drive such as C:/x.ts) becomes the empty text, so the
// link does nothing. react-markdown's default transform implements exactly this.
import { defaultUrlTransform } from "react-markdown";

export function safeUrl(url: string): string {
  return defaultUrlTransform(url);
}
