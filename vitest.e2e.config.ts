import { defineConfig } from "vitest/config";

// End-to-end tests drive the real binary under Xvfb: one file at a time.
export default defineConfig({
  test: {
    name: "e2e",
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    fileParallelism: false,
    // A real window under a loaded machine now and then misses a beat (a frame,
    // a key, a window-manager round trip); one retry tells that from a fault,
    // and vitest reports every retried test.
    retry: 1,
    reporters: ["default", "./e2e/support/retried-reporter.ts"],
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
