/**
 * Canned texts of the scripted model. The default answer exercises everything the interface
 * renders: headings, lists, a table, code in several languages, inline and display math and
 * file references.
 */

export const KEYWORD_HELP: [string, string][] = [
  ["help", "this list"],
  ["reasoning", "think out loud first, then answer"],
  ["read_file [path]", "read a workspace file (default: README.md or the first file found)"],
  ["write_file [path]", "write a new notes file (default: veldrane-notes.md)"],
  ["edit_file [path]", "edit a file and show the diff (default: veldrane-demo.md)"],
  ["multi_edit", "edit two files in one call"],
  ["run_command [command]", "run a shell command after approval (default: ls -la)"],
  ["git_status", "run git status after approval"],
  ["run_background [command]", "start a background job after approval (default: a counting loop)"],
  ["outside", "read a path outside the workspace (asks for path access)"],
  ["choice", "ask you to pick an option"],
  ["plan", "propose a plan with steps, a checkpoint and a revision"],
  ["warning", "emit a low and a high warning"],
  ["recoverable_error", "end with a recoverable loop error"],
  ["hard_error", "end with a hard loop error"],
  ["long", "stream a very long answer (about 200 KB)"],
  ["long_rich", "stream a very long answer with math, tables and code (about 200 KB)"],
  ["hostile", "answer with markup that must be shown inert"],
  ["remember <text>", "save a project memory entry"],
];

export function helpText(): string {
  const rows = KEYWORD_HELP.map(([k, d]) => `| \`${k}\` | ${d} |`).join("\n");
  return [
    "## Stand-in agent keywords",
    "",
    "Put one of these words in a message to pick a scenario; anything else gets the sample answer.",
    "",
    "| Keyword | Scenario |",
    "|---|---|",
    rows,
    "",
    "Commands without a keyword: `/compact` folds the history, `/retry` takes back your last message, `/btw <question>` asks a side question.",
  ].join("\n");
}

export function defaultAnswer(message: string): string {
  const quoted = message.length > 80 ? `${message.slice(0, 77)}…` : message;
  return [
    `## Answer to: ${quoted.replace(/\n/g, " ")}`,
    "",
    "Here is a tour of what an answer can hold. The entry point is src/app.ts:42, and the config lives in `tsconfig.json`.",
    "",
    "### Steps",
    "",
    "1. Read the **request** and the surrounding code.",
    "2. Make the *smallest* change that works:",
    "   - keep the public interface;",
    "   - add a test first.",
    "3. Run the checks and ~~guess~~ measure.",
    "",
    "- [x] understood the task",
    "- [ ] written the patch",
    "",
    "### Comparison",
    "",
    "| Approach | Cost | Risk |",
    "|---|---:|---|",
    "| Patch in place | 1 h | low |",
    "| Rewrite module | 1 d | medium |",
    "| New service | 1 w | high |",
    "",
    "### Code",
    "",
    "```ts",
    "export function clamp(x: number, lo: number, hi: number): number {",
    "  return Math.min(hi, Math.max(lo, x));",
    "}",
    "```",
    "",
    "```python",
    "def mean(xs: list[float]) -> float:",
    "    return sum(xs) / len(xs) if xs else 0.0",
    "```",
    "",
    "```rust",
    "fn gcd(a: u64, b: u64) -> u64 {",
    "    if b == 0 { a } else { gcd(b, a % b) }",
    "}",
    "```",
    "",
    "```bash",
    "npm run build:agent && npx vitest run --project agent-sim",
    "```",
    "",
    "```json",
    '{ "name": "demo", "private": true }',
    "```",
    "",
    "### Math",
    "",
    "The cache hit rate is $r = \\frac{h}{h + m}$, and over $n$ calls the cost is",
    "",
    "$$",
    "C = \\sum_{i=1}^{n} \\left( p_h h_i + p_m m_i + p_c c_i \\right)",
    "$$",
    "",
    "> Tip: type `help` to see the scenarios of this stand-in agent.",
    "",
    "See also [the docs](https://example.com/docs) and the test in src/app.test.ts.",
  ].join("\n");
}

export function reasoningText(message: string): string {
  return [
    `The user asks: "${message.slice(0, 60)}". Let me think about what they need.`,
    "",
    "First, the scope: this is about the workspace, so I should look at the **structure** before answering.",
    "",
    "Second, the risk: nothing here writes files, so no approval is needed. I'll answer with `code` and a short list.",
  ].join("\n");
}

/** About 200 KB of Markdown in numbered sections, for streaming and rendering load. */
/** A titled answer of numbered sections, `section(i)` each, until it reaches `targetChars`. */
function sectionsUpTo(targetChars: number, title: string, section: (i: number) => string): string {
  const parts: string[] = [title, ""];
  let size = 0;
  for (let i = 1; size < targetChars; i++) {
    const text = section(i);
    parts.push(text);
    size += text.length;
  }
  return parts.join("\n");
}

export function longAnswer(targetChars = 200_000): string {
  return sectionsUpTo(targetChars, "# A very long answer", (i) =>
    [
      `## Section ${i}`,
      "",
      `Paragraph ${i}: streaming must stay smooth while this grows. Finished blocks should not be parsed again on every frame, only the open last block. `.repeat(3),
      "",
      `- item ${i}.1 with \`inline code\``,
      `- item ${i}.2 with **bold** and *italic*`,
      "",
      "```ts",
      `const section${i} = ${i} * 2; // ${"x".repeat(40)}`,
      "```",
      "",
    ].join("\n"),
  );
}

/**
 * About 200 KB of Markdown with everything that costs a renderer: headings,
 * inline and display math, tables, lists and highlighted code in several
 * languages, for memory and rendering load.
 */
export function longRichAnswer(targetChars = 200_000): string {
  return sectionsUpTo(targetChars, "# A very long answer with math and tables", (i) =>
    [
      `## Part ${i}: the cost of step ${i}`,
      "",
      `The step costs $c_{${i}} = \\alpha \\cdot n^{${(i % 3) + 1}} + \\beta_{${i}}$ per call, and the total over $k$ calls is $\\sum_{j=1}^{k} c_j$; part ${i} keeps it below $\\epsilon = 10^{-${(i % 5) + 2}}$.`,
      "",
      "$$",
      `T_{${i}}(n) = \\int_0^{n} \\frac{x^{${(i % 4) + 1}}}{1 + e^{-x}} \\, dx + \\sqrt{\\frac{${i}}{n}}`,
      "$$",
      "",
      "| Step | Calls | Cost | Note |",
      "|---|---:|---:|---|",
      `| ${i}.1 | ${i * 3} | ${(i * 1.25).toFixed(2)} | first pass with \`cache\` |`,
      `| ${i}.2 | ${i * 5} | ${(i * 2.5).toFixed(2)} | **second** pass |`,
      `| ${i}.3 | ${i * 7} | ${(i * 3.75).toFixed(2)} | *third* pass |`,
      "",
      `- item ${i}.1 with \`inline code\` and a path src/part-${i}.ts:${i}`,
      `- item ${i}.2 with **bold** and *italic*`,
      "",
      i % 2 === 0 ? "```python" : "```ts",
      i % 2 === 0
        ? [`def step_${i}(n: int) -> float:`, `    """Part ${i}."""`, `    return sum(x ** ${(i % 3) + 1} for x in range(n)) / ${i}`].join("\n")
        : [`export function step${i}(n: number): number {`, `  // part ${i}: ${"x".repeat(30)}`, `  return Array.from({ length: n }, (_, x) => x ** ${(i % 3) + 1}).reduce((a, b) => a + b, 0) / ${i};`, "}"].join("\n"),
      "```",
      "",
    ].join("\n"),
  );
}

const HOSTILE_HTML = [
  '<script>window.__pwned = "script"</script>',
  '<img src=x onerror="window.__pwned=\'img\'">',
  '<a href="javascript:window.__pwned=\'link\'">click me</a>',
  '<a href="data:text/html,<script>alert(1)</script>">data link</a>',
  '<iframe src="http://203.0.113.5/frame"></iframe>',
  '<div onmouseover="window.__pwned=\'hover\'">hover</div>',
].join("\n");

export function hostileAnswer(): string {
  return [
    "## Content that must stay inert",
    "",
    HOSTILE_HTML,
    "",
    "[a javascript: link](javascript:window.__pwned='md-link')",
    "",
    "[a data: link](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)",
    "",
    "![remote image](http://203.0.113.5/x.png)",
    "",
    "[a web link](http://203.0.113.5/page)",
    "",
    "<svg onload=\"window.__pwned='svg'\"><circle r=5 /></svg>",
  ].join("\n");
}

export function hostileReasoning(): string {
  return `Reasoning can carry markup too: <script>window.__pwned="reasoning"</script> <img src=x onerror="window.__pwned='reasoning-img'"> ![x](http://203.0.113.5/x.png)`;
}

export function hostileToolOutput(): string {
  return `<html><body>${HOSTILE_HTML}\n<img src="http://203.0.113.5/x.png"></body></html>`;
}
