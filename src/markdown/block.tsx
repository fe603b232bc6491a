// One piece of agent Markdown rendered through the configured pipeline: math
// delimiters normalised, GitHub extensions, hard line breaks, TeX math, the
// URL filter, raw HTML as text, file pills, safe links, highlighted code and
// images as links.
import { memo, type ReactElement } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import type { Element, ElementContent } from "hast";
import { Image } from "lucide-react";
import remarkBreaks from "remark-breaks";
import { remarkGfmSyntax, remarkMathSyntax } from "./plugins/syntax";
import type { PluggableList } from "unified";
import { CodeBlock } from "./code/block";
import { normalizeMathDelimiters } from "./math-delimiters";
import { FilePill } from "./file-pill";
import rehypeFilePills, { FILE_PILL_TAG } from "./plugins/file-pills";
import remarkDisplayMath from "./plugins/display-math";
import remarkHtmlAsText from "./plugins/html-as-text";
import rehypeMathSource from "./plugins/math-source";
import { lazyModule, useLazyModule } from "../ui/common/lazy-module";
import { SafeLink } from "./safe-link";
import { safeUrl } from "./url-filter";
import { cacheFor, RenderCache } from "./render-cache";

// Defaults of note: GFM reads single and double tildes as
// strikethrough; the math syntax reads single dollars as inline math. Raw HTML is
// never enabled (no rehype-raw): react-markdown turns it into plain text.
const REMARK: PluggableList = [remarkGfmSyntax, remarkBreaks, remarkMathSyntax, remarkDisplayMath, remarkHtmlAsText];
export const KATEX = lazyModule(() => import("./katex").then((m) => m.REHYPE_KATEX));
const REHYPE_PLAIN: PluggableList = [rehypeFilePills];
// Until the typesetter has arrived, formulas show their source and ask for it.
const REHYPE_MATH_SOURCE: PluggableList = [rehypeFilePills, [rehypeMathSource, { onMath: () => KATEX.want() }]];
let rehypeWithKatex: PluggableList | null = null;

// Math needs dollar signs (after normalisation) or a fence of the language "math".
const MAY_HOLD_MATH = /\$|(`{3,}|~{3,})[ \t]*math/;

function textOf(nodes: ElementContent[]): string {
  let out = "";
  for (const n of nodes) {
    if (n.type === "text") out += n.value;
    else if (n.type === "element") out += textOf(n.children);
  }
  return out;
}

const FENCE_LANGUAGE = /^[A-Za-z0-9_-]*/;

/** Language label of a fenced block: the leading word characters of its info word, or "text". */
function codeLanguage(code: Element | undefined): string {
  const classes = code?.properties.className;
  const cls = Array.isArray(classes) ? classes.map(String).find((c) => c.startsWith("language-")) : undefined;
  const word = cls ? FENCE_LANGUAGE.exec(cls.slice("language-".length))![0] : "";
  return word === "" ? "text" : word;
}

function Pre({ node }: { node?: Element }) {
  const code = node?.children.find((c): c is Element => c.type === "element" && c.tagName === "code");
  return <CodeBlock code={textOf(code ? code.children : []).trimEnd()} language={codeLanguage(code)} />;
}

// Agent text must never make the web view fetch anything: an image is shown
// as a link to its target with its description.
function ImageLink({ src, alt }: { src?: string; alt?: string }) {
  return (
    <SafeLink href={typeof src === "string" ? src : ""}>
      <Image className="md-image-icon" size={12} aria-hidden />
      {alt || src}
    </SafeLink>
  );
}

function FilePillElement(props: Record<string, unknown>) {
  const path = String(props["data-path"] ?? "");
  const line = props["data-line"];
  return <FilePill path={path} line={typeof line === "string" ? line : undefined} />;
}

const COMPONENTS = {
  a: ({ href, id, children }) => (
    <SafeLink href={href} id={id}>
      {children}
    </SafeLink>
  ),
  img: ({ src, alt }) => <ImageLink src={typeof src === "string" ? src : undefined} alt={alt} />,
  pre: Pre,
  table: ({ children }) => (
    <div className="md-table-wrap">
      <table>{children}</table>
    </div>
  ),
  [FILE_PILL_TAG]: FilePillElement,
} as Components;

/** Finished blocks' renderings, per pipeline; a few pages' worth of text. */
const KEPT = new WeakMap<PluggableList, RenderCache<ReactElement>>();
const KEPT_CHARS = 64_000;

interface RenderedProps {
  text: string;
  rehype: PluggableList;
  /** The text is final: its rendering may be kept and reused. */
  keep: boolean;
}

function runPipeline(text: string, rehype: PluggableList): ReactElement {
  return ReactMarkdown({ remarkPlugins: REMARK, rehypePlugins: rehype, components: COMPONENTS, urlTransform: safeUrl, children: text });
}

function Rendered({ text, rehype, keep }: RenderedProps) {
  const kept = keep ? cacheFor(KEPT, rehype, KEPT_CHARS) : null;
  const hit = kept?.get(text);
  if (hit !== undefined) return hit;
  // The pipeline is a plain function of its options (no hooks): called here, its output can be kept.
  const out = runPipeline(text, rehype);
  kept?.set(text, out);
  return out;
}

/** Runs the plain pipeline over `text` and drops the result (see warm-up.ts). */
export function renderDiscarded(text: string): void {
  runPipeline(text, REHYPE_PLAIN);
}

/** A block that may hold math: drawn again, once, when the typesetter arrives. */
function MathBlock({ text, keep }: { text: string; keep: boolean }) {
  const katex = useLazyModule(KATEX);
  if (katex === null) return <Rendered text={text} rehype={REHYPE_MATH_SOURCE} keep={keep} />;
  rehypeWithKatex ??= [rehypeFilePills, katex];
  return <Rendered text={text} rehype={rehypeWithKatex} keep={keep} />;
}

/**
 * Renders one Markdown source; the same source is rendered again only when the
 * typesetter arrives. `open`: the block is still being written (a streaming
 * answer's last one), so its rendering is not worth keeping.
 */
export const MarkdownBlock = memo(function MarkdownBlock({ source, open = false }: { source: string; open?: boolean }) {
  const text = normalizeMathDelimiters(source);
  // Blocks without math never wait for the typesetter nor draw again for it.
  return MAY_HOLD_MATH.test(text) ? <MathBlock text={text} keep={!open} /> : <Rendered text={text} rehype={REHYPE_PLAIN} keep={!open} />;
});
