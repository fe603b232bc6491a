// A fenced code block in rendered Markdown: language label, copy button and
// the highlighted code with line numbers.
import { memo } from "react";
import { Check, Copy } from "lucide-react";
import { CodeView } from "./view";
import { t, useLang } from "../../i18n";
import { copyText } from "../open-target";
import { useFlash } from "../use-flash";

const COPIED_MS = 1400;

export const CodeBlock = memo(function CodeBlock({ code, language }: { code: string; language: string }) {
  useLang();
  const [copied, flash] = useFlash<true>(COPIED_MS);
  const copy = async () => {
    if (await copyText(code)) flash(true);
  };
  return (
    <div className="code-block">
      <div className="code-block-head">
        <span className="code-block-lang">{language.toLowerCase()}</span>
        <button
          type="button"
          className="code-block-copy"
          data-copied={copied ? "" : undefined}
          aria-label={t("app.header.copy")}
          onClick={copy}
        >
          {copied ? <Check size={13} aria-hidden /> : <Copy size={13} aria-hidden />}
        </button>
      </div>
      <div className="code-block-body">
        <CodeView code={code} language={language} />
      </div>
    </div>
  );
});
