import { describe, expect, it } from "vitest";
import { cacheFor, forgetRenderings, RenderCache } from "./render-cache";

describe("kept renderings", () => {
  // Each step: set a text (its length is what it costs) or get one; then the texts still kept.
  type Step = ["set", string] | ["get", string];
  it.each<[string, number, Step[], string[]]>([
    ["keeps what fits", 10, [["set", "aaa"], ["set", "bbbb"]], ["aaa", "bbbb"]],
    ["lets the oldest go first", 8, [["set", "aaa"], ["set", "bbb"], ["set", "ccc"]], ["bbb", "ccc"]],
    ["a text used again is the newest", 8, [["set", "aaa"], ["set", "bbb"], ["get", "aaa"], ["set", "ccc"]], ["aaa", "ccc"]],
    ["lets several go for one long text", 8, [["set", "aa"], ["set", "bb"], ["set", "cc"], ["set", "dddddd"]], ["cc", "dddddd"]],
    ["never keeps a text longer than it holds", 4, [["set", "aa"], ["set", "bbbbbb"]], ["aa"]],
    ["the same text set again counts once", 6, [["set", "aaa"], ["set", "aaa"], ["set", "bbb"]], ["aaa", "bbb"]],
  ])("%s", (_, maxChars, steps, kept) => {
    const cache = new RenderCache<string>(maxChars);
    for (const [op, text] of steps) {
      if (op === "set") cache.set(text, `rendered ${text}`);
      else cache.get(text);
    }
    for (const text of ["aa", "aaa", "bb", "bbb", "bbbb", "bbbbbb", "cc", "ccc", "dddddd"]) {
      expect(cache.get(text), text).toBe(kept.includes(text) ? `rendered ${text}` : undefined);
    }
    expect(cache.size).toBe(kept.reduce((n, t) => n + t.length, 0));
  });

  it("one cache per pipeline", () => {
    const caches = new WeakMap<object, RenderCache<string>>();
    const plain = {};
    const withMath = {};
    cacheFor(caches, plain, 100).set("$x$", "source");
    expect(cacheFor(caches, plain, 100).get("$x$")).toBe("source");
    expect(cacheFor(caches, withMath, 100).get("$x$")).toBeUndefined();
  });
});

describe("letting every kept rendering go", () => {
  it("empties every cache", () => {
    const a = new RenderCache<string>(100);
    const b = new RenderCache<string>(100);
    a.set("one", "1");
    b.set("two", "2");
    forgetRenderings();
    expect([a.get("one"), b.get("two"), a.size, b.size]).toEqual([undefined, undefined, 0, 0]);
  });
});
