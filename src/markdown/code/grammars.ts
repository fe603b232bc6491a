// The languages code is highlighted in. Names outside this set (bash, java,
// toml, …) are drawn as plain text even where the highlighter could do more,
// so that what is coloured does not depend on the highlighter's version.
import { normalizeTokens, Prism, type PrismGrammar, type Token } from "prism-react-renderer";

export const HIGHLIGHT_LANGUAGES: ReadonlySet<string> = new Set([
  "markup", "html", "xml", "svg", "mathml", "ssml", "atom", "rss",
  "css", "clike", "javascript", "js", "jsx", "typescript", "ts", "tsx", "flow",
  "coffeescript", "coffee", "actionscript", "reason", "rust", "go", "c", "cpp",
  "objectivec", "objc", "swift", "kotlin", "kt", "kts", "python", "py",
  "json", "webmanifest", "yaml", "yml", "markdown", "md", "graphql", "sql",
  "regex", "jsdoc", "javadoclike",
]);

/** The grammar for a language name (any letter case), or null for plain text. */
function grammarFor(name: string): PrismGrammar | null {
  if (!HIGHLIGHT_LANGUAGES.has(name)) return null;
  return Prism.languages[name] ?? null;
}

/** Code cut into lines of typed tokens; an unknown language gives one plain token per line. */
export function tokenizeCode(code: string, language: string): Token[][] {
  const name = language.toLowerCase();
  const grammar = grammarFor(name);
  if (!grammar) return code.split("\n").map((line) => [{ types: ["plain"], content: line }]);
  // Some grammars (jsx, tsx) finish their work in the tokenize hooks.
  const env = { code, grammar, language: name, tokens: [] as (string | Prism.Token)[] };
  Prism.hooks.run("before-tokenize", env);
  env.tokens = Prism.tokenize(env.code, env.grammar);
  Prism.hooks.run("after-tokenize", env);
  return normalizeTokens(env.tokens);
}
