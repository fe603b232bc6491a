import { afterEach, describe, expect, it, vi } from "vitest";
import { applyPlatformMarker, detectPlatform, getPlatform, isMacPlatform } from "./platform";

afterEach(() => {
  vi.restoreAllMocks();
  delete document.documentElement.dataset.platform;
  document.body.removeAttribute("data-platform");
});

describe("detectPlatform", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15", "macos"],
    ["something on macOS", "macos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/126.0", "windows"],
    ["WINDOWS", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "default"],
    ["", "default"],
  ])("reads %j as %s", (ua, expected) => {
    expect(detectPlatform(ua)).toBe(expected);
  });
});

describe("the platform marker", () => {
  it("marks the root and the body from the user agent", () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (Windows NT 10.0)");
    expect(applyPlatformMarker()).toBe("windows");
    expect(document.documentElement.dataset.platform).toBe("windows");
    expect(document.body.dataset.platform).toBe("windows");
    expect(getPlatform()).toBe("windows");
  });

  it("is read back from the document once set", () => {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Linux");
    expect(isMacPlatform()).toBe(false);
    applyPlatformMarker("macos");
    expect(isMacPlatform()).toBe(true);
  });
});
