import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";

/**
 * KaTeX's style sheet offers every font as woff2, woff and ttf. The web view
 * reads woff2, so the other two forms are dropped from the sheet and never
 * reach the build output (nor the host's table).
 */
function katexWoff2Only(): Plugin {
  return {
    name: "katex-woff2-only",
    enforce: "pre",
    transform(code, id) {
      if (!/[\\/]katex[\\/]dist[\\/]katex(\.min)?\.css$/.test(id)) return null;
      return { code: code.replace(/,\s*url\([^)]*\.(?:woff|ttf)\)\s*format\("(?:woff|truetype)"\)/g, ""), map: null };
    },
  };
}

// The page is served from a table built into the host, so every file lands
// under /assets/ with a content hash and no request ever leaves the app.
// Parts of the page needed only later (the TeX typesetter, the code
// highlighter, rarely opened views) are chunks of their own, loaded by
// dynamic import from the same table.
export default defineConfig({
  plugins: [katexWoff2Only(), react()],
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
