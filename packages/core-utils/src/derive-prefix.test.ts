import { describe, expect, it } from "vitest";
import { derivePrefix } from "./derive-prefix";

describe("derivePrefix", () => {
  it.each([
    ["", ""],
    ["   \t ", ""],
    ["ls", "ls"],
    ["npm", "npm"],
    ["ls -la", "ls"],
    ["npm test", "npm test"],
    ["npm run build", "npm run"],
    ["cargo build --release", "cargo build"],
    ["  git \t status   -s ", "git status"],
    ["python3 -m pytest", "python3 -m"],
    ["rm -rf dist", "rm"],
    // Only exact tool names qualify; case matters.
    ["NPM test", "NPM"],
    ["npm-run build", "npm-run"],
    ["./make build", "./make"],
  ])("%j → %j", (command, prefix) => {
    expect(derivePrefix(command)).toBe(prefix);
  });
});
