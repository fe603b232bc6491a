import { describe, expect, it } from "vitest";
import { errorText } from "./error-text";

describe("errorText", () => {
  it.each<[string, unknown, string]>([
    ["an error gives its message", new Error("boom"), "boom"],
    ["the host's error text stays as it is", "rpc not spawned", "rpc not spawned"],
    ["any other value becomes text", 42, "42"],
    ["an object whose toString is no function, as JSON", { toString: {} }, '{"toString":{}}'],
    ["an object with no prototype, as JSON", Object.assign(Object.create(null), { code: 3 }), '{"code":3}'],
    ["neither text nor JSON, nothing", { toString: {}, n: 1n }, ""],
  ])("%s", (_name, error, expected) => {
    expect(errorText(error)).toBe(expected);
  });
});
