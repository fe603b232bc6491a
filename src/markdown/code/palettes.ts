// Token colours of code, one palette per theme. Backgrounds stay transparent
// so code sits on whatever card or block holds it.
import type { CSSProperties } from "react";
import type { CodePaletteName } from "../theme-marker";

type Rule = [types: string[], style: CSSProperties];

function palette(plain: string, rules: Rule[]): Map<string, CSSProperties> {
  const byType = new Map<string, CSSProperties>([["plain", { color: plain }]]);
  for (const [types, style] of rules) {
    for (const type of types) byType.set(type, { ...byType.get(type), ...style });
  }
  return byType;
}

// Shared by both palettes: weight and slant do not depend on the theme.
const SHAPES: Rule[] = [
  [["comment", "prolog", "doctype", "cdata", "italic"], { fontStyle: "italic" }],
  [["function", "class-name", "maybe-class-name"], { fontWeight: 500 }],
  [["important", "bold"], { fontWeight: "bold" }],
];

const DARK = palette("#dde1ea", [
  [["comment", "prolog", "doctype", "cdata"], { color: "#6d6e80" }],
  [["punctuation"], { color: "#a8a9b8" }],
  [["property", "tag", "boolean", "number", "constant", "symbol", "deleted"], { color: "#fbbf24" }],
  [["selector", "attr-name", "string", "char", "builtin", "inserted"], { color: "#86dcb1" }],
  [["operator", "entity", "url"], { color: "#84b9e8" }],
  [["atrule", "attr-value", "keyword"], { color: "#b4a8f0" }],
  [["function", "class-name", "maybe-class-name"], { color: "#84b9e8" }],
  [["regex", "important", "variable"], { color: "#f0c062" }],
  ...SHAPES,
]);

const LIGHT = palette("#24292e", [
  [["comment", "prolog", "doctype", "cdata"], { color: "#6a737d" }],
  [["punctuation"], { color: "#24292e" }],
  [["property", "tag", "boolean", "number", "constant", "symbol", "deleted"], { color: "#d73a49" }],
  [["selector", "attr-name", "string", "char", "builtin", "inserted"], { color: "#032f62" }],
  [["operator", "entity", "url"], { color: "#d73a49" }],
  [["atrule", "attr-value", "keyword"], { color: "#d73a49" }],
  [["function", "class-name", "maybe-class-name"], { color: "#6f42c1" }],
  [["regex", "important", "variable"], { color: "#e36209" }],
  ...SHAPES,
]);

const PALETTES: Record<CodePaletteName, Map<string, CSSProperties>> = { dark: DARK, light: LIGHT };
const cache: Record<CodePaletteName, Map<string, CSSProperties>> = { dark: new Map(), light: new Map() };

/**
 * The style of a token from its types, outermost first (a punctuation mark
 * inside a tag is ["tag", "punctuation"]): later types win. Styles are shared
 * objects, computed once per combination.
 */
export function tokenStyle(name: CodePaletteName, types: readonly string[]): CSSProperties {
  const key = types.join(" ");
  const cached = cache[name].get(key);
  if (cached) return cached;
  const byType = PALETTES[name];
  const style: CSSProperties = Object.assign({}, byType.get("plain"), ...types.map((t) => byType.get(t)));
  cache[name].set(key, style);
  return style;
}
