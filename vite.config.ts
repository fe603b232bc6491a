import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The page is served from a table built into the host, so every file lands
// under /assets/ with a content hash and no request ever leaves the app.
export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "dist",
    assetsDir: "assets",
    sourcemap: true,
    emptyOutDir: true,
    // Fonts must stay files of their own: the host table serves them by path.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
  },
});
