import { describe, expect, it } from "vitest";
import { closePages, lastPageStart, PAGE_BLOCKS, PAGE_CHARS, pageEnd } from "./pages";

const blocksOf = (...sizes: number[]) => sizes.map((n) => "x".repeat(n));
// Sizes in parts of a page's text.
const third = Math.ceil(PAGE_CHARS / 3);
const half = PAGE_CHARS / 2;
const tiny = (count: number) => blocksOf(...Array<number>(count).fill(10));

describe("pageEnd", () => {
  it.each<[string, string[], number, number, number | null]>([
    ["closes once it holds enough text", blocksOf(third, third, third, third), 0, 4, 3],
    ["stays open while the text is short of a page", blocksOf(third, third, third), 0, 2, null],
    ["one block longer than a page is a page of its own", blocksOf(3 * PAGE_CHARS, 10), 0, 2, 1],
    ["closes at its block limit, however little text", tiny(PAGE_BLOCKS + 5), 0, PAGE_BLOCKS + 5, PAGE_BLOCKS],
    ["one block short of the limit stays open", tiny(PAGE_BLOCKS), 0, PAGE_BLOCKS - 1, null],
    ["counts from its own first block", blocksOf(PAGE_CHARS, half, half, 10), 1, 4, 3],
  ])("%s", (_case, blocks, start, count, end) => {
    expect(pageEnd(blocks, start, count)).toBe(end);
  });
});

describe("closePages", () => {
  const blocks = blocksOf(...Array.from({ length: 120 }, (_, i) => 100 + ((i * 937) % half)));

  it("closes the same pages whether the blocks come one by one, in steps or all at once", () => {
    const atOnce: string[][] = [];
    const held = closePages(atOnce, blocks, 0, blocks.length);
    for (const step of [1, 7, 33]) {
      const pages: string[][] = [];
      let from = 0;
      for (let count = step; count < blocks.length + step; count += step) from = closePages(pages, blocks, from, Math.min(count, blocks.length));
      expect(pages).toEqual(atOnce);
      expect(from).toBe(held);
    }
    // Every page but the open rest is full: enough text, or enough blocks.
    for (const page of atOnce) expect(page.join("").length >= PAGE_CHARS || page.length === PAGE_BLOCKS).toBe(true);
    expect(atOnce.flat().length).toBe(held);
  });

  it("keeps the pages it was given and adds nothing while the next page is open", () => {
    const pages = [["given"]];
    expect(closePages(pages, blocksOf(10, third, 100), 1, 3)).toBe(1);
    expect(pages).toEqual([["given"]]);
  });
});

describe("lastPageStart", () => {
  it.each<[string, string[], number, number]>([
    ["no closed page: the first block", blocksOf(100, 100), 0, 0],
    ["the open page after two closed ones", blocksOf(PAGE_CHARS, PAGE_CHARS, 50, 50), 0, 2],
    ["a last page that closes on the last block starts where it starts", blocksOf(PAGE_CHARS, half, half), 0, 1],
    ["from pages already closed", blocksOf(PAGE_CHARS, PAGE_CHARS, PAGE_CHARS, 10), 2, 3],
    ["no blocks", [], 0, 0],
  ])("%s", (_case, blocks, from, start) => {
    expect(lastPageStart(blocks, from)).toBe(start);
  });
});
