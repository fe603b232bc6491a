import { describe, expect, it } from "vitest";
import { pastedImageExtension } from "./image-extension";

describe("pastedImageExtension", () => {
  it.each([
    ["image/jpeg", "jpg"],
    ["image/png", "png"],
    ["image/gif", "gif"],
    ["image/webp", "webp"],
    ["image/svg+xml", "svg"],
    ["image/BMP", "bmp"],
    ["image/x-icon", "xicon"],
    ["image/../../etc", "etc"], // nothing but letters and digits reaches the file name
    ["image/", "png"],
    ["image/+-", "png"],
  ])("%j → %j", (type, expected) => {
    expect(pastedImageExtension(type)).toBe(expected);
  });
});
