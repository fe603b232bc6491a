// The languages code is highlighted in. Names outside this set (bash, java,
// toml, …) are drawn as plain text even where the highlighter could do more,
// so that what is coloured does not depend on the highlighter's version.
// The highlighter and its grammars load with the first code block that needs
// them; until then that block is drawn as plain text.
import type { Token } from "prism-react-renderer";
import { lazyModule } from "../../ui/common/lazy-module";

export const HIGHLIGHT_LANGUAGES: ReadonlySet<string> = new Set([
  "markup", "html", "xml", "svg", "mathml", "ssml", "atom", "rss",
  "css", "clike", "javascript", "js", "jsx", "typescript", "ts", "tsx", "flow",
  "coffeescript", "coffee", "actionscript", "reason", "rust", "go", "c", "cpp",
  "objectivec", "objc", "swift", "kotlin", "kt", "kts", "python", "py",
  "json", "webmanifest", "yaml", "yml", "markdown", "md", "graphql", "sql",
  "regex", "jsdoc", "javadoclike",
]);

export type Highlighter = typeof import("./highlighter");

export const HIGHLIGHTER = lazyModule<Highlighter>(() => import("./highlighter"));

/** Whether code in `language` (any letter case) is highlighted, once the highlighter is there. */
export function isHighlighted(language: string): boolean {
  return HIGHLIGHT_LANGUAGES.has(language.toLowerCase());
}

const plainLines = (code: string): Token[][] => code.split("\n").map((line) => [{ types: ["plain"], content: line }]);

/**
 * Code cut into lines of typed tokens; an unknown language, or no highlighter
 * yet, gives one plain token per line.
 */
export function tokenizeCode(code: string, language: string, highlighter: Highlighter | null): Token[][] {
  const name = language.toLowerCase();
  const grammar = highlighter && HIGHLIGHT_LANGUAGES.has(name) ? highlighter.Prism.languages[name] : undefined;
  if (!highlighter || !grammar) return plainLines(code);
  const { Prism, normalizeTokens } = highlighter;
  // Some grammars (jsx, tsx) finish their work in the tokenize hooks.
  const env = { code, grammar, language: name, tokens: [] as (string | Prism.Token)[] };
  Prism.hooks.run("before-tokenize", env);
  env.tokens = Prism.tokenize(env.code, env.grammar);
  Prism.hooks.run("after-tokenize", env);
  return normalizeTokens(env.tokens);
}
