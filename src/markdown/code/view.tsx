// Highlighted code, one row per line, in the palette of the current theme.
import { memo, useEffect, useMemo } from "react";
import { HIGHLIGHTER, isHighlighted, tokenizeCode } from "./grammars";
import { useLazyModule } from "../../ui/common/lazy-module";
import { tokenStyle } from "./palettes";
import { useCodePaletteName } from "../theme-marker";
import "./code.css";

export interface CodeViewProps {
  code: string;
  /** A highlighter language name; unknown names are drawn as plain text. */
  language: string;
  /** The number of the first line. */
  startLine?: number;
  showLineNumbers?: boolean;
}

export const CodeView = memo(function CodeView({ code, language, startLine = 1, showLineNumbers = true }: CodeViewProps) {
  const palette = useCodePaletteName();
  const wanted = isHighlighted(language);
  const loaded = useLazyModule(HIGHLIGHTER);
  const highlighter = wanted ? loaded : null;
  useEffect(() => {
    if (wanted) HIGHLIGHTER.want();
  }, [wanted]);
  const lines = useMemo(() => tokenizeCode(code, language, highlighter), [code, language, highlighter]);
  return (
    <pre className="code-view" data-palette={palette}>
      <code>
        {lines.map((tokens, row) => (
          <div className="code-view-row" key={row}>
            {showLineNumbers && <span className="code-view-ln">{startLine + row}</span>}
            <span className="code-view-line" style={tokenStyle(palette, ["plain"])}>
              {tokens.map((token, i) =>
                token.empty ? null : (
                  <span key={i} style={tokenStyle(palette, token.types)}>
                    {token.content}
                  </span>
                ),
              )}
            </span>
          </div>
        ))}
      </code>
    </pre>
  );
});
