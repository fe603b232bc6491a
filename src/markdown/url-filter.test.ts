import { describe, expect, it } from "vitest";
import { safeUrl } from "./url-filter";

describe("safeUrl", () => {
  it.each([
    "https://example.com/a?b=c#d",
    "HTTP://EXAMPLE.COM",
    "mailto:someone@example.com",
    "irc://irc.libera.chat/x",
    "ircs://irc.libera.chat/x",
    "xmpp:user@example.com",
    "src/a.ts",
    "./a.ts#L7",
    "/abs/path.ts",
    "docs/x:y.md",
    "page?q=a:b",
    "#frag:1",
    "",
  ])("keeps %j", (url) => {
    expect(safeUrl(url)).toBe(url);
  });

  it.each([
    "javascript:alert(1)",
    "JavaScript:alert(1)",
    "java\tscript:alert(1)",
    "vbscript:msgbox(1)",
    "data:text/html;base64,PHNjcmlwdD4=",
    "file:///etc/passwd",
    "C:/work/a.ts",
    "c:\\work\\a.ts",
    "ftp://example.com",
    "javascript:alert(1)//x",
  ])("empties %j", (url) => {
    expect(safeUrl(url)).toBe("");
  });
});
