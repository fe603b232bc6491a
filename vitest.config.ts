import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { availableParallelism } from "node:os";

export default defineConfig({
  plugins: [react()],
  test: {
    // The default leaves a core to the main process, which mostly waits: on two
    // cores that ran the files one at a time (6.4 minutes against 3.9).
    maxWorkers: availableParallelism(),
    projects: [
      {
        extends: true,
        test: {
          name: "ui",
          environment: "happy-dom",
          include: ["src/**/*.test.{ts,tsx}", "packages/**/*.test.ts"],
          setupFiles: ["src/test-support/setup.ts"],
        },
      },
      {
        extends: true,
        test: {
          name: "agent-sim",
          environment: "node",
          include: ["agent-sim/**/*.test.ts"],
          globalSetup: ["agent-sim/test/global-setup.ts"],
          testTimeout: 20000,
        },
      },
    ],
  },
});
