/**
 * The "key: value" header between two "---" lines at the top of a Markdown file, as skill
 * and memory files carry it. Only flat text values; quotes around a value are dropped.
 */
export function parseFrontMatter(text: string): { fields: Record<string, string>; body: string } {
  const lines = text.replace(/\r\n/g, "\n").split("\n");
  if (lines[0]?.trim() !== "---") return { fields: {}, body: text };
  const end = lines.indexOf("---", 1);
  if (end < 0) return { fields: {}, body: text };
  const fields: Record<string, string> = {};
  for (const line of lines.slice(1, end)) {
    const m = /^([A-Za-z_][\w-]*)\s*:\s*(.*)$/.exec(line);
    if (m) fields[m[1]!] = m[2]!.trim().replace(/^(["'])(.*)\1$/, "$2");
  }
  return { fields, body: lines.slice(end + 1).join("\n").replace(/^\n+/, "") };
}
