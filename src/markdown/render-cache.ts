// The rendering of a finished block, kept for when the same block is drawn
// again. A block's view is remounted more often than it changes: a page of a
// long answer leaves the window and comes back as the view moves, a message of
// a long thread is drawn again when scrolled back to. Running the Markdown
// pipeline again for it costs milliseconds a block (dozens for a page), paid
// in the frame that brings it back; its output, a tree of React elements that
// depends only on the text and the pipeline, can be reused as it is.

// Every cache, so a quiet moment can let them all go (see forgetRenderings).
const everyCache = new Set<RenderCache<unknown>>();

/** Least recently used first out, once the text held passes `maxChars`. */
export class RenderCache<V> {
  private readonly entries = new Map<string, V>();
  private chars = 0;

  constructor(private readonly maxChars: number) {
    everyCache.add(this);
  }

  get(text: string): V | undefined {
    const value = this.entries.get(text);
    if (value === undefined) return undefined;
    // Used again: to the back of the line.
    this.entries.delete(text);
    this.entries.set(text, value);
    return value;
  }

  set(text: string, value: V): void {
    if (text.length > this.maxChars) return;
    if (this.entries.delete(text)) this.chars -= text.length;
    this.entries.set(text, value);
    this.chars += text.length;
    for (const [oldest] of this.entries) {
      if (this.chars <= this.maxChars) break;
      this.entries.delete(oldest);
      this.chars -= oldest.length;
    }
  }

  /** How much text the kept renderings stand for. */
  get size(): number {
    return this.chars;
  }

  clear(): void {
    this.entries.clear();
    this.chars = 0;
  }
}

/** One cache per pipeline: the same text renders differently with and without the typesetter. */
export function cacheFor<K extends object, V>(caches: WeakMap<K, RenderCache<V>>, key: K, maxChars: number): RenderCache<V> {
  let cache = caches.get(key);
  if (cache === undefined) caches.set(key, (cache = new RenderCache<V>(maxChars)));
  return cache;
}

/**
 * Lets every kept rendering go: when a turn has ended or a thread has been let
 * go, before the engine is asked to collect. They are worth most while an
 * answer streams; kept after it, they would hold its trees for nothing.
 */
export function forgetRenderings(): void {
  for (const cache of everyCache) cache.clear();
}
