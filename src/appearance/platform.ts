// The platform marker: which desktop the page runs on, as styling and key labels need it.

export type Platform = "macos" | "windows" | "default";

const PLATFORMS: readonly Platform[] = ["macos", "windows", "default"];

/** Reads the platform from a user agent: Mac (or macOS) first, then Windows, else "default". */
export function detectPlatform(userAgent: string): Platform {
  if (/mac/i.test(userAgent)) return "macos";
  if (/windows/i.test(userAgent)) return "windows";
  return "default";
}

function userAgent(): string {
  try {
    return navigator.userAgent ?? "";
  } catch {
    return "";
  }
}

/** Marks the root element and the body with the platform; done once at start. */
export function applyPlatformMarker(platform: Platform = detectPlatform(userAgent())): Platform {
  document.documentElement.dataset.platform = platform;
  document.body?.setAttribute("data-platform", platform);
  return platform;
}

/** The platform the document is marked with, or the one the user agent names before marking. */
export function getPlatform(): Platform {
  const marked = typeof document === "undefined" ? undefined : document.documentElement.dataset.platform;
  return PLATFORMS.includes(marked as Platform) ? (marked as Platform) : detectPlatform(userAgent());
}

export function isMacPlatform(): boolean {
  return getPlatform() === "macos";
}
