// The highlighter with its grammars: a chunk of the page of its own, loaded
// with the first code block that is highlighted.
export { normalizeTokens, Prism } from "prism-react-renderer";
