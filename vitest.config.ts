import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  test: {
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
