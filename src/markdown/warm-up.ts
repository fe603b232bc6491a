// The page's script engine runs code slowly until it has run it often enough
// to compile it, so the first answer of a session paid for that in its first
// frames (about 60-100 ms each under software rendering), and its first code
// block waited for the highlighter, then drew every code block again once it
// came. Once the window is up and quiet, a short sample goes through the
// splitter, the Markdown pipeline and the highlighter, and is dropped.
import { splitBlocks, type BlockSplit } from "./block-splitter";
import { renderDiscarded } from "./block";
import { HIGHLIGHTER, tokenizeCode } from "./code/grammars";

/** How long after the first view the warm-up waits, for the start-up's own work to settle. */
export const WARM_UP_DELAY_MS = 1_500;

const SAMPLE_CODE = [
  "export function total(items: readonly { price: number }[]): number {",
  "  // Sums what is in the cart.",
  '  return items.reduce((sum, item) => sum + item.price, 0); /* "ok" */',
  "}",
].join("\n");

/** A little of everything an answer holds, the constructs the parser reads most. */
export function warmUpSample(): string {
  const sections: string[] = ["# Summary", ""];
  for (let i = 1; i <= 6; i++) {
    sections.push(
      `## Step ${i}`,
      "",
      `Read \`src/app-${i}.ts\` and **changed** the *total*; see [the guide](https://example.com/${i}) and src/app.ts:${i}.`,
      "A second line of the same paragraph, with ~~old~~ text.",
      "",
      `- [x] item ${i}.1 with \`code\``,
      `- item ${i}.2`,
      "  1. nested",
      "",
      "> A quoted note.",
      "",
      "| File | Lines |",
      "| --- | ---: |",
      `| app-${i}.ts | ${i * 10} |`,
      "",
      "```ts",
      SAMPLE_CODE,
      "```",
      "",
    );
  }
  return sections.join("\n");
}

/** Streams the sample through the splitter as an answer would arrive, and renders each block once. */
export function warmUpMarkdown(sample = warmUpSample()): void {
  let split: BlockSplit | null = null;
  for (let end = 80; end < sample.length + 80; end += 80) split = splitBlocks(split, sample.slice(0, end));
  for (const block of split?.blocks ?? []) renderDiscarded(block);
}

/** Loads the highlighter and runs its grammars once. */
export async function warmUpHighlighter(): Promise<void> {
  const highlighter = await HIGHLIGHTER.load();
  tokenizeCode(SAMPLE_CODE, "ts", highlighter);
  tokenizeCode(SAMPLE_CODE, "tsx", highlighter);
}

type IdleWindow = { requestIdleCallback?: (callback: () => void, options?: { timeout: number }) => number };

/** Warms both once the page has been quiet for a while after start-up; failures only cost the speed-up. */
export function scheduleWarmUp(delayMs = WARM_UP_DELAY_MS): void {
  const idle = (callback: () => void) => {
    const request = (window as IdleWindow).requestIdleCallback;
    if (request) request(callback, { timeout: 1_000 });
    else callback();
  };
  setTimeout(() => {
    idle(() => {
      try {
        warmUpMarkdown();
      } catch (error) {
        console.error("warming up the Markdown renderer failed", error);
      }
      idle(() => {
        warmUpHighlighter().catch((error: unknown) => console.error("warming up the highlighter failed", error));
      });
    });
  }, delayMs);
}
